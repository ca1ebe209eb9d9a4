// Checks the demo course folder as the lesson player will meet it: every frame can be
// presented, every file it names is there and readable, every branch leads somewhere,
// and the lesson shows every way of answering.

#include "democourse.h"

#include "text/rtf.h"

#include "../src/frametable.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtEndian>
#include "registerstore.h"

#include <QtTest>

#include <sqlite3.h>

#include <functional>

namespace {

using Row = QVariantMap;

// Every row of one query, with SQLite's own types: integer, real, text or null.
QList<Row> query(const QString& dbPath, const QString& sql)
{
    // The list is empty both when nothing matches and when the database cannot be opened or the
    // SQL cannot be prepared. The failures only leave a warning, so the result alone does not tell
    // the cases apart.
    QList<Row> rows;
    sqlite3* db = nullptr;
    // Opened read-only and without the create flag, so a missing database is an error here and not
    // a new empty file.
    if (sqlite3_open_v2(QFile::encodeName(dbPath).constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails, and it has to be closed;
        // closing a null one does nothing.
        sqlite3_close(db);
        qWarning("cannot open %s", qPrintable(dbPath));
        return rows;
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            Row row;
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                QVariant v;
                // SQLite keeps a type with each value, not just with the column, so it is asked
                // for cell by cell. A NULL falls to the default branch and leaves an invalid
                // QVariant, which is what blank() detects. Integers become qint64, so a test can
                // tell a stored 1 from 1.0 by the type LongLong.
                switch (sqlite3_column_type(stmt, c)) {
                case SQLITE_INTEGER:
                    v = qint64(sqlite3_column_int64(stmt, c));
                    break;
                case SQLITE_FLOAT:
                    v = sqlite3_column_double(stmt, c);
                    break;
                case SQLITE_TEXT:
                    v = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)));
                    break;
                default:
                    break;
                }
                row.insert(QString::fromUtf8(sqlite3_column_name(stmt, c)), v);
            }
            rows << row;
        }
    } else {
        qWarning("cannot run %s: %s", qPrintable(sql), sqlite3_errmsg(db));
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
}

// Runs SQL that changes a database, opened for reading and writing. A failure is only warned
// about; it shows up later, when the caller's checks find the data unchanged.
void execute(const QString& dbPath, const QString& sql)
{
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(dbPath).constData(), &db);
    char* error = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK)
        qWarning("cannot run %s: %s", qPrintable(sql), error);
    // SQLite allocates the message itself, so its own free must release it; after a success the
    // pointer is still null and this does nothing.
    sqlite3_free(error);
    sqlite3_close(db);
}

// NULL, a missing column and an empty text all come back as an empty string; use blank() where
// NULL has to be told from an empty text.
QString text(const Row& row, const char* field)
{
    return row.value(QLatin1String(field)).toString();
}
// Goes through double, so INTEGER and REAL columns read alike and 2.6 gives 3. NULL gives 0, which
// is why fields that must be filled are checked with blank() first.
int number(const Row& row, const char* field)
{
    return qRound(row.value(QLatin1String(field)).toDouble());
}
// True for NULL and for a column the row does not have, but false for an empty text.
bool blank(const Row& row, const QString& field)
{
    return row.value(field).isNull();
}

// The geometry a frame gives to one of its boxes.
QRect boxOf(const Row& row, const char* prefix)
{
    // The prefix "List1" reads List1_x, List1_y, List1_w and List1_h. Blank fields count as 0, so
    // a box without a size comes out empty.
    const QString p = QLatin1String(prefix);
    return QRect(number(row, qPrintable(p + "_x")), number(row, qPrintable(p + "_y")),
                 number(row, qPrintable(p + "_w")), number(row, qPrintable(p + "_h")));
}

// The lines of the note, as the answer list shows them.
QStringList memoLines(const Row& row)
{
    // The pair \r\n stands first in the pattern so that a Windows line end is one separator;
    // otherwise "a\r\nb" would split into three lines with an empty one in the middle.
    return text(row, "Memo2").split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
}

// Decodes the rich text through a document, because Cyrillic letters are escaped in the stored RTF
// and searching the raw string would not find them.
QString plainOf(const QString& rtf)
{
    QTextDocument document;
    plat::rtf::read(rtf, &document);
    return document.toPlainText();
}

// The four numbers of each box that boxOf() can read. A blank would pass there as 0, so
// everyFrameHasWhatItsPresentationNeeds() demands that each is filled.
const QStringList GeometryFields = {"Memo1_x", "Memo1_y", "Memo1_w", "Memo1_h", "Memo2_x",
                                    "Memo2_y", "Memo2_w", "Memo2_h", "Html_x",  "Html_y",
                                    "Html_w",  "Html_h",  "List1_x", "List1_y", "List1_w",
                                    "List1_h", "Edit_x",  "Edit_y",  "Edit_w",  "Edit_h"};

// Fields holding a file name, the sub-folder the lesson looks in, and the markers that
// are not file names there.
struct FileField
{
    const char* field;
    const char* folder;
    QStringList markers;
};
// Markers belong to their field: "EXIT" in Image2 is skipped, but the same word in Image1 would be
// looked for as the file jpg/EXIT.
const QList<FileField> FileFields = {
    {"Image1", "jpg", {"w"}},   {"Image2", "jpg", {"w", "EXIT"}}, {"Html", "html", {"w"}},
    {"Mid", "mid", {"w", "o"}}, {"Wav", "wav", {"w", "o"}},
};

} // namespace

// Qt Test runs the private slots in the order they are declared, with initTestCase() first and the
// _data slots supplying rows for their namesakes. The course is written and read once, and the
// other tests share it without changing it; the test that damages a course makes its own folder.
class TestDemo : public QObject
{
    Q_OBJECT

private:
    // Deletes the folder and the course in it when the test object goes away.
    QTemporaryDir m_dir;
    QString m_course;
    // Kept in rowid order, which the tests rely on: the first row is where the lesson starts, and
    // the last must be its end.
    QList<Row> m_frames;
    // The same rows by frame number, for following branches.
    QHash<qint64, Row> m_byN;

    // The number must be in m_byN, since a failed find() has no value to refer to;
    // branchesLeadToFramesAndTheEnd() checks the branch targets before it calls this. The
    // reference points into the hash and holds as long as the hash is not changed.
    const Row& frame(qint64 n) const { return m_byN.find(n).value(); }
    // The corners themselves do not count as part of the answer, so at least one pixel must lie
    // strictly between them: from 10 to 12 leaves pixel 11, from 10 to 11 leaves none. The two
    // branches must also differ, or a right and a wrong click would lead to the same frame.
    bool isClickQuestion(const Row& f) const
    {
        return number(f, "Yes_x1") > number(f, "Yes_x0") + 1 &&
               number(f, "Yes_y1") > number(f, "Yes_y0") + 1 && number(f, "N_werno") != number(f, "N_Noy");
    }
    // A positive width is what marks the list or the input line as shown.
    bool takesTypedOrListAnswer(const Row& f) const
    {
        return number(f, "List1_w") > 0 || number(f, "Edit_w") > 0;
    }

    // Runs the real program and waits for it, two minutes at the longest. The process belongs to
    // the test object, so callers read its exit code and output but do not delete it.
    QProcess* runGenerator(const QStringList& args)
    {
        auto* p = new QProcess(this);
        p->start(QStringLiteral(LESSONPLAYER_DEMO), args);
        p->waitForFinished(120000);
        return p;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // A sub-folder that does not exist yet, so writeCourse() also has to create it.
        m_course = m_dir.filePath(QStringLiteral("course"));
        demo::writeCourse(m_course);
        m_frames = query(m_course + "/wopr1.db", QStringLiteral("SELECT * FROM wopr1 ORDER BY rowid"));
        // The lower bound also stops the run when the query failed and gave no rows, before later
        // tests call first() or last() on an empty list.
        QVERIFY(m_frames.size() >= 12 && m_frames.size() <= 20);
        for (const Row& f : std::as_const(m_frames)) {
            // Inserting a repeated number would silently replace the earlier frame, and branches
            // would then be checked against the wrong one.
            QVERIFY2(!m_byN.contains(f.value("N").toLongLong()),
                     qPrintable("two frames numbered " + text(f, "N")));
            m_byN.insert(f.value("N").toLongLong(), f);
        }
    }

    void frameTableHasTheLessonsSchema()
    {
        const QList<Row> columns = query(m_course + "/wopr1.db", QStringLiteral("PRAGMA table_info(wopr1)"));
        QStringList names;
        for (const Row& c : columns)
            names << text(c, "name");
        // Compares the order of the columns as well as their names.
        QCOMPARE(names, frametable::allFields());
    }

    // A blank where the presenter needs a text or a whole number stops the frame half-way.
    void everyFrameHasWhatItsPresentationNeeds()
    {
        for (const Row& f : std::as_const(m_frames)) {
            const QString where = "frame " + text(f, "N") + ": ";
            // The number must be stored as an integer; the text "1" or the real 1.0 would fail
            // here although number() reads both as 1.
            QVERIFY2(f.value("N").typeId() == QMetaType::LongLong, qPrintable(where + "N"));
            QStringList needed = GeometryFields;
            needed << "N_werno"
                   << "N_Noy"
                   << "No_x0"
                   << "Kk"
                   << "Form1_type"
                   << "Typ_exe"
                   << "Image2_x"
                   << "Image2_y"
                   << "Yes_x0"
                   << "Yes_y0"
                   << "Yes_x1"
                   << "Yes_y1"
                   << "Memo1";
            for (const QString& field : std::as_const(needed))
                QVERIFY2(!blank(f, field), qPrintable(where + field + " is blank"));
            // Stricter than blank(): an empty text fails too, so a frame that has no file must
            // still carry a marker such as "w".
            for (const char* field : {"Image1", "Image2", "Html", "Mid", "Wav", "Exe"})
                QVERIFY2(!text(f, field).isEmpty(), qPrintable(where + field + " is blank"));
            // Exe is not among FileFields, so its value is settled here and not by the file check.
            QCOMPARE(text(f, "Exe"), QStringLiteral("w"));
            QCOMPARE(number(f, "Typ_exe"), 0);
            // Window mode 1 would hide the status line.
            QCOMPARE(number(f, "Form1_type"), 2);
            QVERIFY2(number(f, "Kk") == 0 || number(f, "Kk") == 1, qPrintable(where + "Kk"));
            // A frame answered only by a click may leave Zedit blank; one with a list or an input
            // line needs something to compare the answer with.
            if (takesTypedOrListAnswer(f))
                QVERIFY2(!text(f, "Zedit").isEmpty(), qPrintable(where + "Zedit is blank"));
        }
    }

    void everyNamedFileIsThereAndReadable()
    {
        // Empty until the first frame with a picture of its own sets it; the later pictures are
        // compared with that one.
        QSize mainSize;
        for (const Row& f : std::as_const(m_frames)) {
            for (const FileField& ff : FileFields) {
                const QString value = text(f, ff.field);
                if (ff.markers.contains(value)) continue;
                const QString path = m_course + '/' + ff.folder + '/' + value;
                QVERIFY2(QFileInfo(path).isFile() && QFileInfo(path).size() > 0,
                         qPrintable("frame " + text(f, "N") + ": " + ff.field + " names missing " + path));
            }
            if (text(f, "Image1") != QLatin1String("w")) {
                // Asks the reader for the dimensions only; everyPictureIsAJpegThatDecodes() does
                // the full decoding.
                const QSize size = QImageReader(m_course + "/jpg/" + text(f, "Image1")).size();
                if (mainSize.isEmpty()) mainSize = size;
                // The window takes the picture's size: one size keeps it from jumping.
                QCOMPARE(size, mainSize);
            }
        }
        QVERIFY(mainSize.width() <= 1280 && mainSize.height() <= 800);
        // The sign-in window plays this one.
        QVERIFY(QFileInfo(m_course + "/wav/Logoff.wav").size() > 44);
    }

    void everyPictureIsAJpegThatDecodes()
    {
        // Goes through the folder and not the frames, so a picture that no frame names is checked
        // too.
        const QFileInfoList pictures = QDir(m_course + "/jpg").entryInfoList(QDir::Files);
        QVERIFY(!pictures.isEmpty());
        for (const QFileInfo& fi : pictures) {
            QImageReader reader(fi.filePath());
            QCOMPARE(reader.format(), QByteArray("jpeg"));
            // Recognising the format needs little more than the start of the file, so the pixels
            // are decoded as well.
            const QImage image = reader.read();
            QVERIFY2(!image.isNull(), qPrintable(fi.filePath() + ": " + reader.errorString()));
        }
    }

    void soundsHaveTheirFormats()
    {
        for (const QFileInfo& fi : QDir(m_course + "/wav").entryInfoList({"*.wav"}, QDir::Files)) {
            QFile file(fi.filePath());
            QVERIFY(file.open(QIODevice::ReadOnly));
            // In a plain WAV header "RIFF" is at byte 0, a four-byte size follows, and "WAVEfmt "
            // fills bytes 8 to 15. The format code is then at byte 20 and the sample width at byte
            // 34, both little-endian.
            const QByteArray head = file.read(44);
            QVERIFY2(head.startsWith("RIFF") && head.mid(8, 8) == "WAVEfmt ", qPrintable(fi.filePath()));
            QCOMPARE(qFromLittleEndian<quint16>(head.constData() + 20), quint16(1));  // PCM
            QCOMPARE(qFromLittleEndian<quint16>(head.constData() + 34), quint16(16)); // bits
        }
        const QFileInfoList midis = QDir(m_course + "/mid").entryInfoList({"*.mid"}, QDir::Files);
        QVERIFY(!midis.isEmpty());
        for (const QFileInfo& fi : midis) {
            QFile file(fi.filePath());
            QVERIFY(file.open(QIODevice::ReadOnly));
            // The MIDI header chunk takes 14 bytes: four for its name, four for its length and six
            // of data. The first track must therefore begin at byte 14.
            const QByteArray head = file.read(22);
            QVERIFY2(head.startsWith("MThd") && head.mid(14, 4) == "MTrk", qPrintable(fi.filePath()));
        }
    }

    // A branch to a missing frame is silently ignored by the lesson: the student would
    // be stuck on the frame.
    void branchesLeadToFramesAndTheEnd()
    {
        // This has to come before the walks below, because frame() may only be asked for numbers
        // that exist.
        for (const Row& f : std::as_const(m_frames))
            for (const char* field : {"N_werno", "N_Noy", "No_x0"})
                QVERIFY2(m_byN.contains(number(f, field)),
                         qPrintable("frame " + text(f, "N") + ": " + field + " = " + text(f, field)));

        // Every frame can be reached from the first, and the road of right answers ends
        // the lesson.
        QSet<qint64> seen;
        // Frames still to visit. Following all three branches may add a number again, or a frame's
        // own number; the check against seen drops these, so loops in the lesson do not keep the
        // walk going.
        QList<qint64> todo{m_frames.first().value("N").toLongLong()};
        while (!todo.isEmpty()) {
            const qint64 n = todo.takeLast();
            if (seen.contains(n)) continue;
            seen.insert(n);
            for (const char* field : {"N_werno", "N_Noy", "No_x0"})
                todo << number(frame(n), field);
        }
        // Frame numbers are unique and each visited number exists, so equal counts mean that no
        // frame was left out.
        QCOMPARE(seen.size(), m_frames.size());

        qint64 n = m_frames.first().value("N").toLongLong();
        // A road that repeats no frame takes fewer steps than there are frames. With 15 frames,
        // reaching step 15 means some frame came up twice, and the check fails instead of looping
        // for good.
        for (int steps = 0; text(frame(n), "Image2") != QLatin1String("EXIT"); ++steps) {
            QVERIFY2(steps < m_frames.size(), "the road of right answers goes round in a circle");
            n = number(frame(n), "N_werno");
        }
        QCOMPARE(text(m_frames.last(), "Image2"), QStringLiteral("EXIT"));
    }

    void lessonUsesEveryWayOfAnswering_data()
    {
        QTest::addColumn<QString>("way");
        // These names must match the keys of the table in lessonUsesEveryWayOfAnswering() letter
        // for letter. Each gets its own row, so a failure tells which way is missing.
        for (const char* way : {"click with right and wrong branches", "answer list", "typed answer",
                                "help label", "jump after four wrong", "Kk 0", "Kk 1", "web page",
                                "sound keeps playing", "sound stops", "picture kept", "end of lesson"})
            QTest::newRow(way) << QString::fromLatin1(way);
    }

    void lessonUsesEveryWayOfAnswering()
    {
        QFETCH(QString, way);
        // Each entry is a condition on a single frame, and the lesson passes when at least one
        // frame meets it. Some conditions also look at the frames a branch leads to.
        const QHash<QString, std::function<bool(const Row&)>> ways = {
            // Both branches count: the frames they lead to have Kk 1.
            {"click with right and wrong branches",
             [&](const Row& f) {
                 return isClickQuestion(f) && number(frame(number(f, "N_werno")), "Kk") == 1 &&
                        number(frame(number(f, "N_Noy")), "Kk") == 1;
             }},
            {"answer list",
             [&](const Row& f) {
                 // Memo2 holds the answers when the list is shown, and the expected one must equal
                 // a whole line of it.
                 return number(f, "List1_w") > 0 && memoLines(f).contains(text(f, "Zedit"));
             }},
            {"typed answer",
             [&](const Row& f) {
                 // The list must be absent, so that a frame showing both does not count as a
                 // purely typed answer.
                 return number(f, "Edit_w") > 0 && number(f, "List1_w") == 0 && !text(f, "Zedit").isEmpty();
             }},
            // The frame tells the student about the yellow label and counts the help.
            {"help label",
             [&](const Row& f) {
                 // The wrong-answer branch must lead away from the frame, and the words are
                 // searched in the decoded text, not in the RTF.
                 return number(f, "Kk") == 1 && number(f, "N_Noy") != number(f, "N") &&
                        plainOf(text(f, "Memo1")).contains(QStringLiteral("жёлтая надпись"));
             }},
            // The streak grows only on a Kk 1 frame answered again and again.
            {"jump after four wrong",
             [&](const Row& f) {
                 // A jump back to the same frame would not show as a jump, so the target must be
                 // another one.
                 return number(f, "Kk") == 1 && takesTypedOrListAnswer(f) &&
                        number(f, "No_x0") != number(f, "N");
             }},
            {"Kk 0", [&](const Row& f) { return number(f, "Kk") == 0; }},
            {"Kk 1", [&](const Row& f) { return number(f, "Kk") == 1; }},
            {"web page",
             [&](const Row& f) {
                 return text(f, "Html") != QLatin1String("w") && number(f, "Html_w") > 0 &&
                        number(f, "Html_h") > 0;
             }},
            // A melody started on one frame plays on across the next one.
            {"sound keeps playing",
             [&](const Row& f) {
                 // Mid has to name a real file here, and the frame after a right answer has to
                 // carry "w" in the same field.
                 const QString mid = text(f, "Mid");
                 return mid != QLatin1String("w") && mid != QLatin1String("o") &&
                        text(frame(number(f, "N_werno")), "Mid") == QLatin1String("w");
             }},
            {"sound stops",
             [&](const Row& f) {
                 return text(f, "Mid") == QLatin1String("o") || text(f, "Wav") == QLatin1String("o");
             }},
            {"picture kept",
             [&](const Row& f) {
                 // The closing frame is left out, so the kept picture must be shown in the middle
                 // of the lesson.
                 return text(f, "Image1") == QLatin1String("w") && text(f, "Image2") != QLatin1String("EXIT");
             }},
            {"end of lesson", [&](const Row& f) { return text(f, "Image2") == QLatin1String("EXIT"); }},
        };
        // An unknown name would give an empty function, and calling that throws; this turns a
        // mismatch between the two tables into a clear failure.
        QVERIFY(ways.contains(way));
        QVERIFY(std::any_of(m_frames.cbegin(), m_frames.cend(), ways.value(way)));
    }

    // An answer can only be given where nothing lies over the picture: a click on a text
    // box, the list or the gliding icon never reaches the picture.
    void answersCanBeGiven()
    {
        // The size of Slide::Width by Slide::Height, written out again: a change there must be
        // repeated here.
        const QRect picture(0, 0, 1000, 640);
        for (const Row& f : std::as_const(m_frames)) {
            const QString where = "frame " + text(f, "N");
            QList<QRect> covers{boxOf(f, "Memo1"), boxOf(f, "Html"), boxOf(f, "Edit")};
            const QRect list = boxOf(f, "List1");
            // With a list, its heading counts as a cover too: for a list at y 100 it takes rows 80
            // to 98. Without one, the note in Memo2 is the box on the picture instead.
            if (list.width() > 0)
                covers << list << QRect(list.x(), list.y() - 20, list.width(), 19);
            else
                covers << boxOf(f, "Memo2");
            // The gliding picture is taken as 64 by 64, the default size of pointerIcon().
            if (text(f, "Image2") != QLatin1String("w") && text(f, "Image2") != QLatin1String("EXIT"))
                covers << QRect(number(f, "Image2_x"), number(f, "Image2_y"), 64, 64);
            for (const QRect& c : std::as_const(covers))
                if (!c.isEmpty())
                    QVERIFY2(picture.contains(c), qPrintable(where + ": a box leaves the picture"));

            if (list.width() > 0) {
                // The heading starts 20 above the list and the top band is 40 high, so 60 is the
                // smallest y that keeps them apart.
                QVERIFY2(list.y() >= 20 + 40,
                         qPrintable(where + ": the list heading runs into the top band"));
                const QStringList answers = memoLines(f);
                // Exactly one match: none would leave no right answer, and two equal lines would
                // offer it twice.
                QVERIFY2(answers.count(text(f, "Zedit")) == 1,
                         qPrintable(where + ": Zedit is not one answer"));
                // Reckons 16 pixels a line, so four answers need a height of at least 64.
                QVERIFY2(list.height() >= answers.size() * 16,
                         qPrintable(where + ": the list hides answers"));
            }
            if (!isClickQuestion(f)) continue;
            // The same strict inside that isClickQuestion() uses. This constructor includes both
            // corner points, so 100 to 200 becomes 101 to 199.
            const QRect answer(QPoint(number(f, "Yes_x0") + 1, number(f, "Yes_y0") + 1),
                               QPoint(number(f, "Yes_x1") - 1, number(f, "Yes_y1") - 1));
            QVERIFY2(picture.contains(answer), qPrintable(where + ": the answer lies off the picture"));
            for (const QRect& c : std::as_const(covers))
                QVERIFY2(!c.intersects(answer), qPrintable(where + ": a box covers the answer"));
        }
    }

    // Texts are stored as a Windows rich-text box saves them: 7-bit RTF in code page 1251.
    void textsAreWindowsRichText()
    {
        bool anyBold = false, anyColour = false;
        for (const Row& f : std::as_const(m_frames)) {
            const QString rtf = text(f, "Memo1");
            const QString where = "frame " + text(f, "N");
            QVERIFY2(rtf.startsWith(QLatin1String("{\\rtf1")) && rtf.contains(QLatin1String("\\ansicpg1251")),
                     qPrintable(where));
            // Letters beyond ASCII must be written as RTF escapes; the check after this one
            // decodes them and looks for real Cyrillic words.
            QVERIFY2(std::all_of(rtf.cbegin(), rtf.cend(), [](QChar c) { return c.unicode() < 0x80; }),
                     qPrintable(where + ": characters beyond ASCII in the RTF"));
            const QString plain = plainOf(rtf);
            // Four Cyrillic letters in a row show that the code page was decoded properly. Ё and ё
            // are listed apart because they lie outside the range А to я.
            QVERIFY2(plain.contains(QRegularExpression(QStringLiteral("[А-Яа-яЁё]{4}"))), qPrintable(where));
            // The lookahead accepts \b, which turns bold on, but not \b0, which turns it off, nor
            // longer words such as \blue. One frame with bold text is enough for the whole lesson.
            anyBold = anyBold || rtf.contains(QRegularExpression(QStringLiteral("\\\\b(?![a-z0-9])")));
            anyColour = anyColour || rtf.contains(QLatin1String("\\cf1"));
        }
        QVERIFY(anyBold);
        QVERIFY(anyColour);
    }

    void registerHasTeacherAndStudents()
    {
        const QString reg = m_course + "/reg.db";
        QStringList columns;
        for (const Row& c : query(reg, QStringLiteral("PRAGMA table_info(reg)")))
            columns << text(c, "name") + ' ' + text(c, "type");
        // Each entry joins a name with its declared type, so the order, the names and the types of
        // the columns are checked at once.
        QCOMPARE(columns, QStringList({"Nom INTEGER", "Fio TEXT", "Gruppa TEXT", "Rejting REAL",
                                       "Page INTEGER", "Word TEXT", "ocenka REAL"}));
        const QList<Row> index = query(reg, QStringLiteral("PRAGMA index_info(fio1)"));
        // The index must cover Fio alone; the check also guards the first() below.
        QCOMPARE(index.size(), 1);
        QCOMPARE(text(index.first(), "name"), QStringLiteral("Fio"));

        const QList<Row> rows = query(reg, QStringLiteral("SELECT * FROM reg ORDER BY Nom"));
        // Guards the indexing below; sorted by Nom, row 0 is the teacher.
        QCOMPARE(rows.size(), 3);
        // Holds only while the hash gives the same result for the same register and word; a new
        // random salt on each call would break this comparison.
        QCOMPARE(text(rows[1], "Word"), registerstore::hashCodeWord(reg, "anna"));
        QCOMPARE(number(rows[0], "Nom"), 1);
        QCOMPARE(text(rows[0], "Fio"), QStringLiteral("Учитель"));
        for (const Row& r : rows) {
            // number() would read NULL or 0.0 as 0 too, so the stored type is checked separately.
            QCOMPARE(r.value("Page").typeId(), QMetaType::LongLong);
            QCOMPARE(number(r, "Page"), 0);
            // Code words are stored hashed, never in the clear.
            QVERIFY(text(r, "Word").startsWith("argon2id:"));
            QCOMPARE(r.value("Rejting").toDouble(), 0.0);
            QCOMPARE(r.value("ocenka").toDouble(), 0.0);
            QVERIFY(!text(r, "Fio").isEmpty() && !text(r, "Gruppa").isEmpty());
        }
    }

    void referencePageIsUtf8()
    {
        // Takes the page of the first frame whose Html is not the marker. That such a frame exists
        // is what the "web page" row of lessonUsesEveryWayOfAnswering() demands.
        const QString html =
            m_course + "/html/" +
            text(*std::find_if(m_frames.cbegin(), m_frames.cend(),
                               [](const Row& f) { return text(f, "Html") != QLatin1String("w"); }),
                 "Html");
        QFile file(html);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.contains("<meta charset=\"utf-8\">"));
        QStringDecoder utf8(QStringDecoder::Utf8);
        // The decoder works only when its result is turned into a string, so the type is spelled
        // out here; with auto, hasError() would be asked before anything was decoded.
        const QString page = utf8(bytes);
        QVERIFY(!utf8.hasError());
        QVERIFY(page.contains(QStringLiteral("Операции над списком")));
        QVERIFY(page.contains(QLatin1String("<table>")));
    }

    // The real program, run twice over one folder: the lesson comes back whole, the
    // register keeps what students achieved.
    void secondRunRestoresLessonAndKeepsRegister()
    {
        QTemporaryDir dir;
        // A Cyrillic name also tries out how the program takes a non-ASCII path from its command
        // line.
        const QString course = dir.filePath(QStringLiteral("урок"));
        QProcess* first = runGenerator({course});
        QCOMPARE(first->exitCode(), 0);
        const QList<Row> written =
            query(course + "/wopr1.db", QStringLiteral("SELECT * FROM wopr1 ORDER BY rowid"));
        // The program must write the same frames as the direct call in initTestCase(), so the
        // content may not depend on the folder or on the run.
        QCOMPARE(written, m_frames);

        // Three changes before the second run: progress for student 2, which must survive, then a
        // deleted frame and an emptied picture, which must be restored.
        execute(course + "/reg.db", QStringLiteral("UPDATE reg SET Page = 7, Rejting = 3 WHERE Nom = 2"));
        execute(course + "/wopr1.db", QStringLiteral("DELETE FROM wopr1 WHERE N = 1"));
        QFile picture(course + "/jpg/" + text(m_frames.first(), "Image1"));
        // Truncating leaves the file in place with no content, so a second run that only filled in
        // missing files would not pass.
        QVERIFY(picture.open(QIODevice::WriteOnly | QIODevice::Truncate));
        picture.close();

        QProcess* second = runGenerator({course});
        QCOMPARE(second->exitCode(), 0);
        QCOMPARE(query(course + "/wopr1.db", QStringLiteral("SELECT * FROM wopr1 ORDER BY rowid")), m_frames);
        QVERIFY(!QImage(picture.fileName()).isNull());
        // No temporary database may stay behind after a successful run.
        QVERIFY(!QFile::exists(course + "/wopr1.db.new"));
        const QList<Row> students =
            query(course + "/reg.db", QStringLiteral("SELECT * FROM reg ORDER BY Nom"));
        // Still three rows, so the second run neither added the students again nor dropped any.
        QCOMPARE(students.size(), 3);
        QCOMPARE(number(students[1], "Page"), 7);
        QCOMPARE(number(students[1], "Rejting"), 3);
    }

    void failuresAreReported_data()
    {
        QTest::addColumn<bool>("underAFile");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("no folder given")
            << false << 2 << QStringLiteral("Использование: lessonplayer-demo <папка>");
        // The expected words have to come from the exception itself: the sentence main() adds for
        // other exceptions speaks of the lesson, not of making a folder.
        QTest::newRow("folder cannot be made") << true << 1 << QStringLiteral("Не удалось создать папку");
    }

    void failuresAreReported()
    {
        QFETCH(bool, underAFile);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QStringList args;
        QString folder;
        // Without this branch the argument list stays empty, and the program answers with its
        // usage text and code 2.
        if (underAFile) {
            // A folder under an ordinary file cannot be made, whoever runs the test.
            QFile blocker(dir.filePath(QStringLiteral("файл")));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            blocker.close();
            folder = blocker.fileName() + QStringLiteral("/урок");
            args << folder;
        }
        QProcess* p = runGenerator(args);
        // Comes first because an exit code means nothing after a crash.
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        QCOMPARE(p->exitCode(), exitCode);
        const QString err = QString::fromUtf8(p->readAllStandardError());
        QVERIFY2(err.contains(message), qPrintable(err));
        // The message must name the folder that failed; the usage case has none to name.
        if (!folder.isEmpty()) QVERIFY2(err.contains(folder), qPrintable(err));
    }
};

// Creates the application object that the document and image classes work under, then runs the
// slots. The include below is needed because a class with Q_OBJECT is defined in this source file
// and not in a header.
QTEST_MAIN(TestDemo)
#include "tst_demo.moc"
