// Lesson folders from the Windows era: the frame table and the register are Paradox tables
// (written here with pxlib, as the fixture does). They are converted to SQLite once, the
// originals moved aside unchanged, and the lesson plays as from an SQLite folder.
#include "fixture.h"

#include "frametable.h"
#include "lessonstate.h"
#include "lessonwindow.h"
#include "paradoxconversion.h"
#include "teachercommand.h"

#include "app/guard.h"
#include "app/widgets.h"
#include "data/dataset.h"
#include "data/dbwidgets.h"
#include "text/encoding.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QListWidget>
#include <QProcess>
#include <QtTest>

#include <sqlite3.h>

extern "C" {
#include <paradox.h>
}

namespace {

// Every file of the folder (not below it) by name, with the hash of its bytes.
QMap<QString, QByteArray> hashes(const QString& folder)
{
    // The map keeps the names sorted, so keys() can be compared with a fixed list whatever order
    // the disk gives. Comparing two such maps checks names, letter case and contents at once, and
    // an extra or missing file shows as well.
    QMap<QString, QByteArray> result;
    for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files, QDir::Name)) {
        QFile file(f.absoluteFilePath());
        file.open(QIODevice::ReadOnly);
        result.insert(f.fileName(), QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256));
    }
    return result;
}

// One column of an SQLite table as the schema gives it, in the order of the CREATE TABLE
// statement.
struct Column
{
    QString name;
    // The type written in the schema. It does not tell how a given value is stored; rowsOf shows
    // that.
    QString declared;
};

QList<Column> columnsOf(const QString& file, const QString& table)
{
    QList<Column> columns;
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, QStringLiteral("PRAGMA table_info(%1)").arg(table).toUtf8().constData(), -1, &st,
                       nullptr);
    // In a table_info row, column 1 is the field's name and column 2 its declared type; column 0
    // is only the running number.
    while (sqlite3_step(st) == SQLITE_ROW)
        columns.append({QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))),
                        QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)))});
    sqlite3_finalize(st);
    sqlite3_close(db);
    return columns;
}

// The table's rows in rowid order, each field as SQLite holds it (its storage class shows
// in the variant's type: qint64, double, QString, QByteArray or null).
QList<QVariantMap> rowsOf(const QString& file, const QString& table)
{
    // Stays empty if the file cannot be opened or the statement cannot be prepared, so callers
    // check the number of rows before they index into the list.
    QList<QVariantMap> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return rows;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table).toUtf8().constData(),
                       -1, &st, nullptr);
    while (st && sqlite3_step(st) == SQLITE_ROW) {
        QVariantMap row;
        for (int i = 0; i < sqlite3_column_count(st); ++i) {
            const QString name = QString::fromUtf8(sqlite3_column_name(st, i));
            // The storage class is asked before the value is fetched: fetching a value as another
            // type may convert it, and the class reported afterwards is no longer defined.
            switch (sqlite3_column_type(st, i)) {
            case SQLITE_NULL:
                row[name] = QVariant();
                break;
            case SQLITE_INTEGER:
                row[name] = qint64(sqlite3_column_int64(st, i));
                break;
            case SQLITE_FLOAT:
                row[name] = sqlite3_column_double(st, i);
                break;
            case SQLITE_BLOB:
                // Copied with its explicit length, so zero bytes inside survive. SQLite's own
                // pointer is good only until the next step.
                row[name] = QByteArray(static_cast<const char*>(sqlite3_column_blob(st, i)),
                                       sqlite3_column_bytes(st, i));
                break;
            default:
                row[name] = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
            }
        }
        rows << row;
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows;
}

bool isSqlite(const QString& file)
{
    // An SQLite 3 file starts with 16 bytes: the 15 characters of the text and a zero byte. The
    // literal's terminating zero serves as the sixteenth. A shorter file gives fewer bytes and so
    // compares unequal.
    QFile f(file);
    return f.open(QIODevice::ReadOnly) && f.read(16) == QByteArray("SQLite format 3", 16);
}

// A formatted text as the lesson's editor saves it, longer than a memo block: Cyrillic in
// the RTF's own escapes and, as some editors leave it, as plain windows-1251 bytes.
QString longRtf()
{
    // The four escapes are the windows-1251 codes of "Узел", the rest of the line is written as
    // letters. Paragraph 299 must therefore read "Узел 299 узел списка" once both ways are
    // decoded, which lessonPlaysTheSameFrames looks for. At 34 characters and the number per
    // paragraph, 300 paragraphs make about 11 000 characters.
    QString body;
    for (int i = 0; i < 300; ++i)
        body += QStringLiteral("\\'d3\\'e7\\'e5\\'eb %1 узел списка\\par\n").arg(i);
    // The header names code page 1251; without it the \' escapes would have no defined letters.
    return QStringLiteral("{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 ") + body +
           QStringLiteral("}");
}

QString longNote()
{
    QStringList lines;
    for (int i = 0; i < 400; ++i)
        lines << QStringLiteral("Ответ номер %1: ёлка, Щука, Ъ").arg(i);
    return lines.join(QStringLiteral("\r\n"));
}

// Three frames walked by right clicks, with what a Windows lesson has: Cyrillic, a long
// formatted text and note, a picture name with a backslash and capitals, blank fields.
QList<QVariantMap> threeFrames()
{
    // The memos cover three lengths: frame 1 has long ones that must go to the memo file, frame 2
    // has a note of one letter, which is one byte in windows-1251, and frame 3 has no note at all.
    // The tests rely on the order and on there being three frames.
    return {
        LessonFixture::frame(1, {{"Memo1", longRtf()}, {"Memo2", longNote()}, {"Image1", "Схемы\\MAIN.jpg"}}),
        LessonFixture::frame(2, {{"Memo1", "Второй кадр: голова списка"},
                                 {"Memo2", "д"},
                                 {"Zedit", QVariant()},
                                 {"Yes_x0", QVariant()},
                                 {"Form1_type", 1}}),
        LessonFixture::frame(3,
                             {{"Memo1", "Третий кадр"}, {"Memo2", QVariant()}, {"N_werno", 1}, {"Kk", 0}})};
}

// What the student sees of the current frame.
QStringList shown(LessonFixture& fx)
{
    // The result is a list of eight strings read by position in lessonPlaysTheSameFrames: 0 is the
    // frame number, 2 the text, 3 the note, 5 the picture's size. Put new items at the end, or
    // those indexes shift. A hidden status line or note counts as empty, so text left over in a
    // widget the student cannot see makes no difference. isHidden() asks about the widget itself,
    // not whether its window is on the screen.
    LessonWindow& w = fx.lessonWindow();
    QStringList items;
    for (int i = 0; i < w.answerList()->count(); ++i)
        items << w.answerList()->item(i)->text();
    return {QString::number(fx.frames().asInteger("N")),
            w.statusLine()->isHidden() ? QString() : w.statusLine()->text(),
            w.frameText()->toPlainText(),
            w.frameNote()->isHidden() ? QString() : w.frameNote()->toPlainText(),
            items.join('|'),
            QString::number(w.pictureBox()->width()) + 'x' + QString::number(w.pictureBox()->height()),
            QString::number(int(w.windowFlags() & Qt::FramelessWindowHint)),
            fx.messages.join('|')};
}

} // namespace

// Checks the conversion from each side it can be started: by direct call, at the start of the
// lesson, by the --convert command and by the teacher command. Each test builds its own
// LessonFixture folder, so tests do not depend on each other's order. The usual pattern is to
// write Paradox tables, keep hashes() of the folder, convert, then compare what was moved and what
// was written. The slots ending in _data give the rows for the test of the same name.
class ParadoxTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void framesConverted_data();
    void framesConverted();
    void lessonPlaysTheSameFrames();
    void registerTakenOver();
    void fieldsInAnyCaseAndMissingOnes();
    void unreadableTableLeftAsItWas_data();
    void unreadableTableLeftAsItWas();
    void fullDiskLeavesTheFolder();
    void convertCommand();
    void twoCopiesConvertOnce();
    void teacherCommandTakesOverTheRegister();
};

// The rows differ only in what the converter has to work out: the code page when the header names
// none (0), and the table's file when its name is in capitals. The expected result is the same for
// each row, including the lower-case name of the new file.
void ParadoxTest::framesConverted_data()
{
    QTest::addColumn<QString>("tableName");
    QTest::addColumn<int>("codePage");
    QTest::newRow("windows-1251 named") << "wopr1.db" << 1251;
    QTest::newRow("no code page named") << "wopr1.db" << 0;
    QTest::newRow("upper-case table name") << "WOPR1.DB" << 1251;
}

// Converts one table holding every kind of field, then checks in turn the message, the moved
// originals, the new schema, the values and that a second call does nothing.
void ParadoxTest::framesConverted()
{
    QFETCH(QString, tableName);
    QFETCH(int, codePage);
    LessonFixture fx;
    // Every field the lesson reads, and the kinds it does not use, after them.
    QList<ParadoxField> fields = LessonFixture::paradoxFrameFields();
    // Added at the end, so that position i in this list is also column i of the new table, which
    // the schema check below relies on. Dannye has 14 bytes in the row, of which the last 10 are
    // the pointer tail; both of its values are longer than the 4 bytes left and need the memo
    // file.
    fields << ParadoxField{"Den", pxfDate, 4} << ParadoxField{"Vremya", pxfTime, 4}
           << ParadoxField{"Metka", pxfTimestamp, 8} << ParadoxField{"Flag", pxfLogical, 1}
           << ParadoxField{"Schet", pxfAutoInc, 4} << ParadoxField{"Dannye", pxfBLOb, 14};
    QList<QVariantMap> frames = threeFrames();
    // The kinds of value differ by row on purpose: the first has them all, the second has false
    // and a large binary value, the third only its counter, so that blank dates, flags and binary
    // fields are tried too.
    frames[0].insert({{"Den", QDate(1999, 9, 1)},
                      {"Vremya", QTime(8, 30, 15)},
                      {"Metka", QDateTime(QDate(2001, 12, 31), QTime(23, 59, 58))},
                      {"Flag", true},
                      {"Schet", 1},
                      {"Dannye", QByteArray("\x00\x01\xff binary", 10)}});
    frames[1].insert({{"Flag", false}, {"Schet", 2}, {"Dannye", QByteArray(5000, '\x7f')}});
    frames[2].insert({{"Schet", 3}});
    fx.writeParadoxTable(tableName, fields, frames, "WOPR1.MB", codePage);
    // Mixed letter case, since Windows does not tell such names apart but other file systems do.
    // The name is added to the contents to give each file its own hash, so two files exchanged in
    // the move would be noticed. The contents are no real index, so the conversion cannot depend
    // on reading them.
    for (const char* index : {"WOPR1.PX", "wopr1.x01", "WOPR1.Y01", "Wopr1.VAL"})
        fx.writeText(QString::fromLatin1(index), QByteArray(1000, 'i') + index);
    fx.writeText("wopr1.txt", "не часть таблицы"); // same name, another kind: stays
    // Taken after the last file is written and before the conversion: this is what the moved
    // originals are measured against.
    const QMap<QString, QByteArray> before = hashes(fx.folder());

    // Holds the message for the teacher after a conversion and is empty when there was nothing to
    // convert. The second call below relies on that difference.
    std::optional<QString> said;
    QVERIFY(plat::guarded(
        [&] { said = paradoxconversion::convertIfParadox(fx.folder(), paradoxconversion::Store::Frames); }));
    QVERIFY(said);
    const QString aside = fx.path("paradox-original");
    QVERIFY2(said->contains(fx.path("wopr1.db")) && said->contains(aside) && said->contains("строк: 3"),
             qPrintable(*said));

    // The originals, byte for byte, in the originals' folder; nothing of them left beside.
    QMap<QString, QByteArray> moved = before;
    moved.remove("wopr1.txt");
    // The keys keep their letter case, so a table that came as WOPR1.DB must lie in the originals'
    // folder as WOPR1.DB, though the new file is called wopr1.db.
    QCOMPARE(hashes(aside), moved);
    QCOMPARE(hashes(fx.folder()).keys(), QStringList({"wopr1.db", "wopr1.txt"}));
    QCOMPARE(hashes(fx.folder()).value("wopr1.txt"), before.value("wopr1.txt"));
    QVERIFY(isSqlite(fx.path("wopr1.db")));

    // The same fields in the table's spelling, of the types the program reads.
    const QList<Column> columns = columnsOf(fx.path("wopr1.db"), "wopr1");
    // Compared first, because the loop below indexes columns by the position in fields.
    QCOMPARE(columns.size(), fields.size());
    const QHash<QString, QString> extras{{"Den", "TEXT"},     {"Vremya", "TEXT"},   {"Metka", "TEXT"},
                                         {"Flag", "INTEGER"}, {"Schet", "INTEGER"}, {"Dannye", "BLOB"}};
    for (int i = 0; i < fields.size(); ++i) {
        QCOMPARE(columns[i].name, fields[i].name);
        // For the lesson's own fields the expected type is asked of frametable, so the test
        // follows the program's definition; only the extra kinds are listed here.
        const QString expected = extras.contains(fields[i].name) ? extras.value(fields[i].name)
                                                                 : frametable::fieldType(fields[i].name);
        QCOMPARE(columns[i].declared, expected);
    }

    // The rows in the table's order, each value as an SQLite lesson holds it.
    const QList<QVariantMap> rows = rowsOf(fx.path("wopr1.db"), "wopr1");
    QCOMPARE(rows.size(), 3);
    for (int r = 0; r < 3; ++r) {
        for (const QString& name : frametable::allFields()) {
            // A field not mentioned in the frame gives an invalid variant, which counts as null,
            // so unset fields are checked as blank ones. Empty text is expected as NULL too, not
            // as an empty string.
            const QVariant expected = frames[r].value(name);
            const QVariant got = rows[r].value(name);
            const QString where = QStringLiteral("row %1, %2: %3").arg(r + 1).arg(name, got.toString());
            if (expected.isNull() ||
                (expected.typeId() == QMetaType::QString && expected.toString().isEmpty())) {
                QVERIFY2(got.isNull(), qPrintable(where));
                continue;
            }
            const QString type = frametable::fieldType(name);
            if (type == "INTEGER") {
                // The storage class is checked before the value, because toLongLong() would also
                // accept a number stored as text, such as "2".
                QVERIFY2(got.typeId() == QMetaType::LongLong, qPrintable(where));
                QCOMPARE(got.toLongLong(), expected.toLongLong());
            } else if (type == "REAL") {
                QVERIFY2(got.typeId() == QMetaType::Double, qPrintable(where));
                QCOMPARE(got.toDouble(), expected.toDouble());
            } else {
                QVERIFY2(got.typeId() == QMetaType::QString, qPrintable(where));
                QCOMPARE(got.toString(), expected.toString());
            }
        }
    }
    // Dates and times become text in year-first form, with a space between date and time, so
    // comparing them as text also puts them in order of time.
    QCOMPARE(rows[0].value("Den").toString(), QString("1999-09-01"));
    QCOMPARE(rows[0].value("Vremya").toString(), QString("08:30:15"));
    QCOMPARE(rows[0].value("Metka").toString(), QString("2001-12-31 23:59:58"));
    // A logical field has three states, and all must survive: true is 1, false is 0 and blank is
    // NULL.
    QCOMPARE(rows[0].value("Flag"), QVariant(qint64(1)));
    QCOMPARE(rows[1].value("Flag"), QVariant(qint64(0)));
    QVERIFY(rows[2].value("Flag").isNull());
    QCOMPARE(rows[2].value("Schet"), QVariant(qint64(3)));
    // Ten bytes given with their length: the value starts with a zero byte, so treating it as a C
    // string anywhere on the way would leave nothing of it.
    QCOMPARE(rows[0].value("Dannye").toByteArray(), QByteArray("\x00\x01\xff binary", 10));
    QCOMPARE(rows[1].value("Dannye").toByteArray(), QByteArray(5000, '\x7f'));
    QVERIFY2(rows[2].value("Den").isNull(),
             qPrintable(rows[2].value("Den").toString() + rows[2].value("Vremya").toString() +
                        rows[2].value("Metka").toString()));
    QVERIFY2(rows[2].value("Dannye").isNull(), rows[2].value("Dannye").toByteArray().toHex().constData());

    // Once converted, the folder is an SQLite lesson folder: nothing more to do.
    QVERIFY(plat::guarded(
        [&] { said = paradoxconversion::convertIfParadox(fx.folder(), paradoxconversion::Store::Frames); }));
    // An empty result means no conversion took place. The originals' folder is compared again
    // because a second move into it would overwrite the only copy of the old table.
    QVERIFY(!said);
    QCOMPARE(hashes(aside), moved);
}

// Plays the lesson twice with the SQLite folder as the measure for the Paradox one, so the
// expected screens need not be written out in full.
void ParadoxTest::lessonPlaysTheSameFrames()
{
    // The same three frames from an SQLite folder and from a Paradox one, walked alike.
    QList<QStringList> seen[2];
    // Pass 0 uses the SQLite folder and pass 1 the Paradox one; the counter also picks the list in
    // seen.
    for (int paradox = 0; paradox < 2; ++paradox) {
        LessonFixture fx;
        // Frame 1 names the picture "Схемы\MAIN.jpg", while the file is in small letters and under
        // a folder. The size 700x500 checked at the end shows that it was found in spite of the
        // backslash and capitals.
        fx.writePicture("jpg/Схемы/main.jpg", QSize(700, 500));
        if (paradox)
            fx.writeParadoxFrames(threeFrames());
        else
            fx.writeFrames(threeFrames());
        // The register is written the same way in both passes, so the single message expected in
        // the Paradox pass belongs to the frame table.
        fx.writeRegister({{{"Nom", 2}, {"Fio", "Петров"}, {"Word", "sova7"}}});
        fx.start();
        if (paradox) {
            QCOMPARE(fx.messages.size(), 1);
            // takeFirst() removes the message as it is checked. It has to go before the walk,
            // since shown() includes the messages and the two passes would otherwise differ.
            QVERIFY2(fx.messages.takeFirst().contains("paradox-original"),
                     "the teacher is told of the conversion");
        }
        plat::guarded([&] { fx.lessonWindow().presentCurrentFrame(); });
        // Each step records the frame before clicking, so step 0 sees frame 1, step 1 frame 2 and
        // step 2 frame 3. The last click comes after the last record.
        for (int step = 0; step < 3; ++step) {
            seen[paradox] << shown(fx);
            plat::guarded([&] { fx.lessonWindow().answerWithClick(Qt::LeftButton, 150, 150); });
        }
        QCOMPARE(fx.messages, QStringList());
    }
    QCOMPARE(seen[1], seen[0]);
    // What was seen is the frames: their numbers, texts and notes.
    QCOMPARE(seen[0][0][0], QString("1"));
    QCOMPARE(seen[0][1][0], QString("2"));
    QCOMPARE(seen[0][2][0], QString("3"));
    // The indexes are pass, step and item of shown(). This text is found only if the RTF's escapes
    // and its plain Cyrillic letters were both decoded and the memo was read to its end.
    QVERIFY2(seen[0][0][2].contains("Узел 299 узел списка"), qPrintable(seen[0][0][2].left(200)));
    QVERIFY(seen[0][0][3].contains("Ответ номер 399: ёлка, Щука, Ъ"));
    QCOMPARE(seen[0][1][2], QString("Второй кадр: голова списка"));
    QCOMPARE(seen[0][0][5], QString("700x500"));
}

// Starts the lesson with a Paradox register and checks that it was converted on the way: the
// message, the moved files, the hashed words, the other fields and the index.
void ParadoxTest::registerTakenOver()
{
    LessonFixture fx;
    // The frames are written as SQLite already, so the one message after the start is about the
    // register.
    fx.writeFrames({LessonFixture::frame(1), LessonFixture::frame(2)});
    // The teacher, Nom 1, is not the first row, and the rows are in neither number nor name order,
    // so a mix-up by position would show. One row has an empty word.
    fx.writeParadoxRegister({{{"Nom", 2},
                              {"Fio", "Яковлев Пётр"},
                              {"Gruppa", "7Б"},
                              {"Rejting", 4.5},
                              {"Page", 2},
                              {"Word", "сова7"},
                              {"ocenka", 3.75}},
                             {{"Nom", 1}, {"Fio", "Иванова Анна Петровна"}, {"Word", "Учитель"}},
                             {{"Nom", 3}, {"Fio", "Андреев"}, {"Word", ""}}});
    const QMap<QString, QByteArray> before = hashes(fx.folder());
    fx.start();
    QCOMPARE(fx.messages.size(), 1);
    const QString said = fx.messages.first();
    // Three rows but two replaced words: Андреев has none, and a blank word is not hashed.
    QVERIFY2(said.contains(fx.path("reg.db")) && said.contains("заменено: 2") &&
                 said.contains("paradox-original"),
             qPrintable(said));

    // The register has no memo file, so the table and its key file are all there is to move.
    QMap<QString, QByteArray> moved;
    moved.insert("reg.db", before.value("reg.db"));
    moved.insert("REG.PX", before.value("REG.PX"));
    QCOMPARE(hashes(fx.path("paradox-original")), moved);
    // Only the owner may look in: the original register holds the code words in the clear.
    QCOMPARE(QFileInfo(fx.path("paradox-original")).permissions() & 0x0077, QFileDevice::Permissions());
    QVERIFY(isSqlite(fx.path("reg.db")));
    QVERIFY(!QFile::exists(fx.path("REG.PX")));

    // The teacher stays the teacher; words are hashes that sign in as before.
    const QVariantMap teacher = fx.registerRow("Иванова Анна Петровна");
    QCOMPARE(teacher.value("Nom"), QVariant(qint64(1)));
    QVERIFY(teacher.value("Word").toString().startsWith("argon2id:"));
    // The stored word can no longer be read back, so signing in with the old word is the way to
    // check it. A Cyrillic word also proves that it was decoded from the table's code page before
    // it was hashed.
    QCOMPARE(fx.signInName("Учитель"), QString("Иванова Анна Петровна"));
    QCOMPARE(fx.signInName("сова7"), QString("Яковлев Пётр"));
    const QVariantMap student = fx.registerRow("Яковлев Пётр");
    QCOMPARE(student.value("Gruppa").toString(), QString("7Б"));
    QCOMPARE(student.value("Rejting").toDouble(), 4.5);
    QCOMPARE(student.value("Page"), QVariant(qint64(2)));
    QCOMPARE(student.value("ocenka").toDouble(), 3.75);
    // Must stay NULL: a hash made of an empty word would look like a real word in the register.
    QVERIFY(fx.registerRow("Андреев").value("Word").isNull());
    // The register the sign-in opened is the converted one, in the order of index fio1.
    QVERIFY(fx.state().signedIn);
    // Андреев was written last but comes first by name, so the record the register stands on shows
    // the order in use.
    QCOMPARE(fx.studentRegister().asString("Fio"), QString("Андреев"));
    sqlite3* db = nullptr;
    sqlite3_open_v2(fx.path("reg.db").toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    // sqlite_master keeps the text of the CREATE INDEX statement; a returned row proves that the
    // index exists, its text that it is on Fio.
    sqlite3_prepare_v2(db, "SELECT sql FROM sqlite_master WHERE name = 'fio1'", -1, &st, nullptr);
    QCOMPARE(sqlite3_step(st), SQLITE_ROW);
    QVERIFY(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))).contains("\"Fio\""));
    sqlite3_finalize(st);
    sqlite3_close(db);
    // No second copy of clear words beside the register: the originals are the copy.
    QCOMPARE(hashes(fx.folder()).keys(), QStringList({"reg.db", "wopr1.db"}));
}

// The converter has to match field names without regard to case and to add the register fields the
// old table lacks, so that the rest of the program finds them all.
void ParadoxTest::fieldsInAnyCaseAndMissingOnes()
{
    // An older register: fewer fields, spelt in other letter cases.
    LessonFixture fx;
    fx.writeFrames({LessonFixture::frame(1)});
    // Four of the register's seven fields are absent, and the second row has no word.
    fx.writeParadoxTable(
        "reg.db", {{"NOM", pxfShort, 2}, {"fio", pxfAlpha, 40}, {"WORD", pxfAlpha, 20}},
        {{{"NOM", 1}, {"fio", "Учитель"}, {"WORD", "слово"}}, {{"NOM", 2}, {"fio", "Петров"}}});
    fx.start();
    QCOMPARE(fx.messages.size(), 1);
    QStringList names;
    for (const Column& c : columnsOf(fx.path("reg.db"), "reg"))
        names << c.name + ' ' + c.declared;
    // The old fields come first with their own spelling and order, then the four missing ones with
    // the program's names and types.
    QCOMPARE(names, QStringList({"NOM INTEGER", "fio TEXT", "WORD TEXT", "Gruppa TEXT", "Rejting REAL",
                                 "Page INTEGER", "ocenka REAL"}));
    QCOMPARE(fx.signInName("слово"), QString("Учитель"));
    // The program reads and writes the fields by its own names; new rows start at 0.
    QVERIFY(fx.state().signedIn);
    // Петров comes before Учитель by name, so he is the current record. He is read as "Fio" from a
    // column called fio.
    QCOMPARE(fx.studentRegister().asString("Fio"), QString("Петров"));
    // Only the name is set here; the zeros read back below are not values the test supplied.
    fx.studentRegister().append();
    fx.studentRegister().setValue("Fio", "Новый");
    fx.studentRegister().post();
    QCOMPARE(fx.registerRow("Новый").value("Rejting").toDouble(), 0.0);
    QCOMPARE(fx.registerRow("Новый").value("Page"), QVariant(qint64(0)));
}

// Each row gives a key that picks the branch of damage in the test, and pieces of text the report
// must contain. The pieces name the place, such as row and field, so that a table refused for some
// other reason does not pass.
void ParadoxTest::unreadableTableLeftAsItWas_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QStringList>("said");
    QTest::newRow("rows beyond the end of the file") << "truncated" << QStringList{"блок 1 за концом файла"};
    QTest::newRow("field of an unknown type")
        << "unknown type" << QStringList{"поле Image1", "неизвестного вида"};
    QTest::newRow("memo pointer beyond the memo file")
        << "memo pointer" << QStringList{"строка 1, поле Memo1", "за пределы файла примечаний"};
    QTest::newRow("memo block damaged") << "memo block" << QStringList{"строка 1, поле Memo2", "повреждён"};
    QTest::newRow("memo file missing")
        << "no memo file" << QStringList{"строка 1, поле Memo1", "файла примечаний (.MB)"};
    QTest::newRow("chain of data blocks loops") << "loop" << QStringList{"цепочка блоков данных повреждена"};
    QTest::newRow("header counts rows the blocks lack") << "count" << QStringList{"в заголовке 5 строк"};
    QTest::newRow("encrypted") << "encrypted" << QStringList{"зашифрована"};
    // pxlib would copy the field into a buffer of a number's size.
    QTest::newRow("number field longer than a number")
        << "long number" << QStringList{"описание поля 3 повреждено"};
    // pxlib would take the key from a header part such a table does not have.
    QTest::newRow("older version with the later versions' key marker")
        << "old key marker" << QStringList{"заголовок таблицы повреждён", "шифрования"};
    QTest::newRow("header cut short") << "header" << QStringList{"заголовок"};
}

// Writes a good table, spoils a few bytes of it in place and expects the conversion to refuse it,
// say why and change nothing. Since the rest of the table stays valid, the damage is the one thing
// the converter can object to. The offsets below are those of the Paradox file format, with
// numbers stored low byte first.
void ParadoxTest::unreadableTableLeftAsItWas()
{
    QFETCH(QString, damage);
    QFETCH(QStringList, said);
    LessonFixture fx;
    fx.writeParadoxFrames(threeFrames());
    QFile table(fx.path("wopr1.db"));
    QVERIFY(table.open(QIODevice::ReadWrite));
    // The fixed part of the header, 0x78 bytes; the field descriptions follow it. Bytes 2 and 3
    // hold the header's size: 00 08, for example, is 0x0800, or 2048, and the first data block
    // starts there.
    const QByteArray header = table.read(0x78);
    const int headerSize = int(quint8(header[2])) | int(quint8(header[3])) << 8;
    const QList<ParadoxField> fields = LessonFixture::paradoxFrameFields();
    // The fields lie in the row one after another without gaps, so Memo1 starts at the sum of the
    // lengths before it.
    int memo1At = 0;
    for (const ParadoxField& f : fields) {
        if (f.name == "Memo1") break;
        memo1At += f.length;
    }
    const qint64 firstRow = headerSize + 6; // a data block starts with its 6-byte header
    if (damage == "truncated") {
        // Leaves the whole header and the first 100 bytes of block 1, so the header still promises
        // rows the file no longer holds.
        table.resize(headerSize + 100);
    } else if (damage == "unknown type") {
        // A field description is two bytes, type and then length, so field i has its type at 0x78
        // + 2 * i. This takes the table's fields to be in the order of allFields().
        const int image1 = int(frametable::allFields().indexOf("Image1"));
        table.seek(0x78 + 2 * image1);
        table.write(QByteArray(1, char(0x30)));
    } else if (damage == "memo pointer") {
        table.seek(firstRow + memo1At + 10); // the 10-byte tail after the in-row part
        // The tail begins with the place in the memo file. These bytes read as 0x007f0000, about 8
        // million, far past the end of the memo file the fixture wrote.
        table.write(QByteArray("\x00\x00\x7f\x00", 4));
    } else if (damage == "memo block") {
        // Frame 1's long note lives in a block of its own: make the block's length disagree.
        QFile memo(fx.path("WOPR1.MB"));
        QVERIFY(memo.open(QIODevice::ReadWrite));
        // Memo2 follows Memo1, which takes 20 bytes, and keeps just one byte of its text in the
        // row; its tail starts after that byte.
        table.seek(firstRow + memo1At + 20 + 1);
        const QByteArray tail = table.read(4);
        // The lowest byte of the pointer is not part of the block's place, so blocks start at
        // multiples of 256. A tail of 00 10 00 00 gives 0x1000, or 4096.
        const qint64 block =
            qint64(quint8(tail[1])) << 8 | qint64(quint8(tail[2])) << 16 | qint64(quint8(tail[3])) << 24;
        // Three bytes precede the length in a block of this kind. The length becomes 1, while the
        // tail in the row still tells the note's real length.
        memo.seek(block + 3);
        memo.write(QByteArray("\x01\x00\x00\x00", 4));
    } else if (damage == "no memo file") {
        QVERIFY(QFile::remove(fx.path("WOPR1.MB")));
    } else if (damage == "loop") {
        table.seek(headerSize); // the first block names itself as the next
        table.write(QByteArray("\x01\x00", 2));
    } else if (damage == "count") {
        // The number of rows, four bytes at offset 6, becomes 5, while the blocks still hold
        // three.
        table.seek(6);
        table.write(QByteArray("\x05\x00\x00\x00", 4));
    } else if (damage == "encrypted") {
        // These four bytes are zero in a table without a password; any other value marks it as
        // encrypted.
        table.seek(0x25);
        table.write(QByteArray("\x13\x57\x9b\xdf", 4));
    } else if (damage == "long number") {
        // The longer field has to be matched by a longer row, or the sizes would disagree and the
        // table be refused for that instead. A row of 300 bytes becomes 308, or 0x0134, written as
        // 34 01.
        const int recordSize = int(quint8(header[0])) | int(quint8(header[1])) << 8;
        table.seek(0);
        table.write(QByteArray(1, char((recordSize + 8) & 0xff)) +
                    QByteArray(1, char((recordSize + 8) >> 8)));
        // The third field: two descriptions of two bytes are skipped, then the type byte. The
        // length goes from 8 to 16, the same 8 bytes added to the row.
        table.seek(0x78 + 2 * 2 + 1); // N_Noy, a number
        table.write(QByteArray(1, char(16)));
        // A block's header stores where its last row starts, not where it ends, hence two row
        // lengths for three rows. It is the last two of the header's six bytes.
        const int used = 2 * (recordSize + 8); // the block's three rows, of the longer size
        table.seek(headerSize + 4);
        table.write(QByteArray(1, char(used & 0xff)) + QByteArray(1, char(used >> 8)));
    } else if (damage == "old key marker") {
        table.seek(0x25);
        // The marker by which later versions say that the key stands further on in the header. The
        // version byte at 0x39 is then set to an older one, which makes the two contradict each
        // other.
        table.write(QByteArray("\x00\xff\x00\xff", 4));
        table.seek(0x39);
        table.write(QByteArray(1, char(4)));
    } else if (damage == "header") {
        table.resize(0x200);
    }
    // Closing writes out what is still buffered, so the hashes below and the converter see the
    // damaged bytes. The memo file of the branch above was closed at the end of its block.
    table.close();
    const QMap<QString, QByteArray> before = hashes(fx.folder());

    // The folder has no register yet, so exactly one failure is expected and nothing done.
    const paradoxconversion::FolderReport report = paradoxconversion::convertFolder(fx.folder());
    QCOMPARE(report.done, QStringList());
    QCOMPARE(report.failed.size(), 1);
    const QString text = report.failed.first();
    QVERIFY2(text.contains(fx.path("wopr1.db")) && text.contains("оставлены как были"), qPrintable(text));
    for (const QString& part : said)
        QVERIFY2(text.contains(part), qPrintable(text));
    QCOMPARE(hashes(fx.folder()), before);
    // Not even an empty folder for originals may appear when nothing was moved.
    QVERIFY(!QFileInfo::exists(fx.path("paradox-original")));

    // The program says the same at start-up and goes on.
    fx.writeRegister({});
    fx.start();
    QVERIFY(!fx.messages.isEmpty());
    // Only the beginning is compared, so the message at start-up may go on differently from the
    // report.
    QVERIFY2(fx.messages.first().contains(text.left(40)), qPrintable(fx.messages.first()));
    QCOMPARE(hashes(fx.folder()).value("wopr1.db"), before.value("wopr1.db"));
}

// Runs out of room during the conversion of both tables and checks that the folder is the same as
// before, then that a later attempt succeeds.
void ParadoxTest::fullDiskLeavesTheFolder()
{
    LessonFixture fx;
    fx.writeParadoxFrames(threeFrames());
    fx.writeParadoxRegister({{{"Nom", 1}, {"Fio", "Учитель"}, {"Word", "слово"}}});
    const QMap<QString, QByteArray> before = hashes(fx.folder());
    paradoxconversion::FolderReport report;
    {
        // The shortage lasts as long as this object lives, so the inner block ends it before the
        // checks. The report is declared outside to outlive it.
        NoRoomForFiles full;
        report = paradoxconversion::convertFolder(fx.folder());
    }
    QCOMPARE(report.done, QStringList());
    // Both tables are reported, frames first: a failure with one must not keep the other from
    // being tried.
    QCOMPARE(report.failed.size(), 2);
    QVERIFY2(report.failed[0].contains(fx.path("wopr1.db")), qPrintable(report.failed[0]));
    QVERIFY2(report.failed[1].contains(fx.path("reg.db")), qPrintable(report.failed[1]));
    QCOMPARE(hashes(fx.folder()), before);
    QVERIFY(!QFileInfo::exists(fx.path("paradox-original")));
    // With room again, the next start converts.
    QCOMPARE(paradoxconversion::convertFolder(fx.folder()).done.size(), 2);
}

// Runs the real program with --convert and checks its exit codes: 0 when tables were converted, 0
// when there was nothing to convert and 1 when a table could not be read, with the reason on the
// error output.
void ParadoxTest::convertCommand()
{
    LessonFixture fx;
    fx.writeParadoxFrames(threeFrames());
    fx.writeParadoxRegister({{{"Nom", 1}, {"Fio", "Учитель"}, {"Word", "слово"}}});
    // Waits up to a minute for the program to end and returns its exit code and both outputs,
    // decoded as UTF-8.
    const auto run = [](const QStringList& args) {
        QProcess p;
        p.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
        p.start(QStringLiteral(LESSONPLAYER_BINARY), args);
        p.waitForFinished(60000);
        return std::make_tuple(p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                               QString::fromUtf8(p.readAllStandardError()));
    };
    auto [code, out, err] = run({"--convert", fx.folder()});
    QCOMPARE(code, 0);
    QVERIFY2(out.contains("Таблица кадров " + fx.path("wopr1.db")) &&
                 out.contains("Журнал учащихся " + fx.path("reg.db")),
             qPrintable(out + err));
    QVERIFY(isSqlite(fx.path("wopr1.db")) && isSqlite(fx.path("reg.db")));
    QCOMPARE(rowsOf(fx.path("wopr1.db"), "wopr1").size(), 3);
    QVERIFY(fx.registerRow("Учитель").value("Word").toString().startsWith("argon2id:"));

    // The second run on the same folder must count as success, so the command can be repeated
    // without harm to scripts that check the exit code.
    std::tie(code, out, err) = run({"--convert", fx.folder()});
    QCOMPARE(code, 0);
    QVERIFY2(out.contains("нет таблиц Paradox"), qPrintable(out));

    LessonFixture broken;
    broken.writeParadoxFrames(threeFrames());
    // The long texts are in the memo file, so without it the table cannot be converted in full and
    // must stay a Paradox table.
    QVERIFY(QFile::remove(broken.path("WOPR1.MB")));
    std::tie(code, out, err) = run({"--convert", broken.folder()});
    QCOMPARE(code, 1);
    QVERIFY2(err.contains(broken.path("wopr1.db")) && err.contains("Memo1"), qPrintable(err));
    QVERIFY(!isSqlite(broken.path("wopr1.db")));
}

// The two programs race for the same folder. Whichever comes second to a table has to find it done
// already, and neither may report an error.
void ParadoxTest::twoCopiesConvertOnce()
{
    // Two computers of a class open the same shared folder at once.
    LessonFixture fx;
    fx.writeParadoxFrames(threeFrames());
    fx.writeParadoxRegister({{{"Nom", 2}, {"Fio", "Петров"}, {"Word", "sova7"}}});
    const QMap<QString, QByteArray> before = hashes(fx.folder());
    QProcess first;
    QProcess second;
    // Both are started before either is waited for; waiting in this loop would run them one after
    // the other.
    for (QProcess* p : {&first, &second})
        p->start(QStringLiteral(LESSONPLAYER_BINARY), {"--convert", fx.folder()});
    QStringList said;
    for (QProcess* p : {&first, &second}) {
        QVERIFY(p->waitForFinished(60000));
        QCOMPARE(p->exitCode(), 0);
        said << QString::fromUtf8(p->readAllStandardOutput());
    }
    // Each table must be reported by exactly one of the two programs, though not necessarily the
    // same one for both. The verb's gender tells the messages apart: "была" is the frame table,
    // "был" the register.
    QCOMPARE(said.filter("была таблицей Paradox").size(), 1);
    QCOMPARE(said.filter("был таблицей Paradox").size(), 1);
    // If the second program had converted again, an SQLite file would lie here in place of the
    // original.
    QCOMPARE(hashes(fx.path("paradox-original")), before);
    QCOMPARE(hashes(fx.folder()).keys(), QStringList({"reg.db", "wopr1.db"}));
    QCOMPARE(rowsOf(fx.path("wopr1.db"), "wopr1").size(), 3);
    QCOMPARE(fx.signInName("sova7"), QString("Петров"));
}

// Makes a teacher in a register that is still a Paradox table: the command has to convert it first
// and then change the teacher's row in the new one.
void ParadoxTest::teacherCommandTakesOverTheRegister()
{
    LessonFixture fx;
    fx.writeParadoxRegister(
        {{{"Nom", 1}, {"Fio", "Прежний учитель"}, {"Gruppa", "учителя"}, {"Word", "старое"}},
         {{"Nom", 2}, {"Fio", "Петров"}, {"Word", "sova7"}}});
    // The answers the command reads from its input: the name, the new word and the word once more.
    QByteArray input("Иванова Анна Петровна\nновое\nновое\n");
    QBuffer in(&input);
    QBuffer out;
    QBuffer err;
    in.open(QIODevice::ReadOnly);
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    teachercommand::Console console{in, out, err, {}};
    QCOMPARE(teachercommand::makeTeacher(fx.path("reg.db"), console), 0);
    const QString said = QString::fromUtf8(out.data());
    // The conversion is told on the normal output; the error output has to stay empty, as checked
    // next.
    QVERIFY2(said.contains("был таблицей Paradox") && said.contains("paradox-original"), qPrintable(said));
    QCOMPARE(err.data(), QByteArray());
    // The teacher's row is replaced, as in any register: its group stays.
    QCOMPARE(fx.signInName("новое"), QString("Иванова Анна Петровна"));
    QCOMPARE(fx.registerRow("Иванова Анна Петровна").value("Gruppa").toString(), QString("учителя"));
    QCOMPARE(fx.signInName("sova7"), QString("Петров"));
    // Still two rows: the new teacher took the old one's row and was not added as a third.
    QCOMPARE(fx.registerCount(), 2);
}

QTEST_MAIN(ParadoxTest)
#include "tst_paradox.moc"
