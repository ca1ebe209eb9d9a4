/*
 * Builds a course folder for a test, runs the lesson program inside it and reads back what the
 * program stored. A test first writes the tables, pictures and sounds it needs, then calls
 * start(), which makes the folder current and creates the program; the window and dataset
 * accessors work only from then until stop(). Message boxes and the end of the program are caught
 * by hooks, so a test runs on without a person. The register readers open the file with their own
 * read-only connection and so see what has reached the file, not what a window holds.
 * NoRoomForFiles stands apart and makes file writes fail for as long as it lives.
 */
#include "fixture.h"

#include "frametable.h"
#include "lessonwindow.h"
#include "program.h"
#include "registerstore.h"

#include "app/application.h"
#include "app/form.h"
#include "app/messages.h"
#include "data/sqliteconnection.h"
#include "media/soundfiles.h"
#include "text/encoding.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <QtTest>

#include <csignal>
#include <cstring>
#include <sqlite3.h>

extern "C" {
#include <paradox.h>
}

namespace {

// Accepts several statements separated by semicolons. A failure aborts the whole test run through
// qFatal, since a test on a half-built table would prove nothing.
void exec(sqlite3* db, const QString& sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        // Copied before sqlite3_free releases the text it comes from.
        const QString text = QString::fromUtf8(error ? error : "?");
        sqlite3_free(error);
        qFatal("fixture SQL failed: %s: %s", qPrintable(sql), qPrintable(text));
    }
}

// Names, marks and values line up because a QVariantMap is walked in key order each time: {Nom,
// Fio} gives ("Fio","Nom") VALUES (?,?), and the values are bound in that order. A column that is
// not in the row gets the table's default; a key that is not a column aborts the run.
void insertRow(sqlite3* db, const QString& table, const QVariantMap& row)
{
    QStringList names;
    QStringList marks;
    for (auto it = row.begin(); it != row.end(); ++it) {
        names << QStringLiteral("\"%1\"").arg(it.key());
        marks << QStringLiteral("?");
    }
    const QByteArray sql =
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, names.join(','), marks.join(',')).toUtf8();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK)
        qFatal("fixture insert failed: %s", sqlite3_errmsg(db));
    int i = 1;
    for (auto it = row.begin(); it != row.end(); ++it, ++i) {
        const QVariant& v = it.value();
        // Null is tested first, because a null variant can still carry a type. Types not named
        // here, bool among them, are stored as text. SQLITE_TRANSIENT makes SQLite copy the bytes,
        // which vanish at the end of the statement.
        if (v.isNull())
            sqlite3_bind_null(st, i);
        else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
            sqlite3_bind_int64(st, i, v.toLongLong());
        else if (v.typeId() == QMetaType::Double)
            sqlite3_bind_double(st, i, v.toDouble());
        else
            sqlite3_bind_text(st, i, v.toString().toUtf8().constData(), -1, SQLITE_TRANSIENT);
    }
    // An INSERT returns no rows, so SQLITE_DONE is its one successful result.
    if (sqlite3_step(st) != SQLITE_DONE)
        qFatal("fixture insert failed: %s", sqlite3_errmsg(db));
    sqlite3_finalize(st);
}

// Deletes the old file first, so the caller's CREATE TABLE cannot meet a table left from before.
// The caller owns the handle and closes it.
sqlite3* openFresh(const QString& path)
{
    QFile::remove(path);
    sqlite3* db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK)
        qFatal("cannot create %s", qPrintable(path));
    return db;
}

} // namespace

// Installs the hooks before a program exists, so messages shown during its start are caught too.
// Both hooks hold this object's address, which is why the destructor has to clear them.
LessonFixture::LessonFixture()
{
    for (const char* sub : {"jpg", "wav", "mid", "html", "exe"})
        QDir(m_dir.path()).mkpath(QString::fromLatin1(sub));
    // The picture that frame() names by default in Image1.
    writePicture(QStringLiteral("jpg/main.jpg"));
    writeWav(QStringLiteral("wav/Logoff.wav"), 200);
    // Each message text is kept in order, and the answers a test has queued are used up one by
    // one. With none left the answer is Ok, so a test that expects a question must queue its
    // answer beforehand.
    plat::setMessageHook([this](const plat::MessageRequest& r) {
        messages << r.text;
        return answers.isEmpty() ? QMessageBox::Ok : answers.takeFirst();
    });
    // Only sets a flag: ending the process here would end the test run with it.
    plat::setEndProgramHook([this] { ended = true; });
}

LessonFixture::~LessonFixture()
{
    // The program goes first, while its folder is still current and the hooks still catch what it
    // does on the way out. The folder is left next, so that the process does not stay in a
    // directory about to be removed.
    m_program.reset();
    if (m_inFolder)
        QDir::setCurrent(m_previousDir);
    plat::setMessageHook({});
    plat::setEndProgramHook({});
}

QString LessonFixture::path(const QString& relative) const { return QDir(m_dir.path()).filePath(relative); }

// Gives a complete row that a test changes only where it matters. frame(3) has N 3, N_werno 4,
// N_Noy 3 and the text «Кадр 3».
QVariantMap LessonFixture::frame(int n, const QVariantMap& overrides)
{
    QVariantMap f{
        {"N", n},          {"N_werno", n + 1},   {"N_Noy", n},        {"Yes_x0", 100.0},     {"Yes_y0", 100.0},
        {"Yes_x1", 200.0}, {"Yes_y1", 200.0},    {"No_x0", 99},       {"Form1_type", 2},     {"Image1", "main.jpg"},
        {"Kk", 1},         {"Wav", "w"},         {"Mid", "w"},        {"Memo1_x", 10},       {"Memo1_y", 240},
        {"Memo1_w", 300},  {"Memo1_h", 100},     {"Memo2_x", 320},    {"Memo2_y", 240},      {"Memo2_w", 200},
        {"Memo2_h", 100},  {"Html", "w"},        {"Html_x", 0},       {"Html_y", 0},         {"Html_w", 0},
        {"Html_h", 0},     {"List1_x", 0},       {"List1_y", 0},      {"List1_w", 0},        {"List1_h", 0},
        {"Image2", "w"},   {"Image2_x", 504.0},  {"Image2_y", 184.0}, {"Edit_x", 0},         {"Edit_y", 0},
        {"Edit_w", 0},     {"Edit_h", 0},        {"Zedit", "NIL"},    {"Exe", "w"},          {"Typ_exe", 0},
        {"Memo1", QStringLiteral("Кадр %1").arg(n)}, {"Memo2", QStringLiteral("Заметка %1").arg(n)}};
    // An override replaces the default or adds a key; a key that is not a column of the table
    // makes writeFrames abort.
    for (auto it = overrides.begin(); it != overrides.end(); ++it)
        f[it.key()] = it.value();
    return f;
}

// Replaces the whole table with these rows, using the program's own CREATE statement so that the
// fixture follows the real columns.
void LessonFixture::writeFrames(const QList<QVariantMap>& frames)
{
    sqlite3* db = openFresh(path(QString::fromLatin1(frametable::FileName)));
    exec(db, frametable::createStatement());
    for (const QVariantMap& f : frames)
        insertRow(db, QString::fromLatin1(frametable::TableName), f);
    sqlite3_close(db);
}

// Lets the program's own ensure() create the file, so the rows land in the layout the program
// expects, then inserts them over a plain SQLite handle.
void LessonFixture::writeRegister(const QList<QVariantMap>& rows)
{
    const QString file = path(QString::fromLatin1(registerstore::FileName));
    QFile::remove(file);
    registerstore::ensure(file);
    sqlite3* db = nullptr;
    sqlite3_open(file.toUtf8().constData(), &db);
    // Borrowed, because db is closed by hand at the end of this function.
    plat::SqliteConnection connection(db, file, plat::SqliteConnection::Borrowed{});
    for (QVariantMap r : rows) {
        // Code words are given in the clear and stored as the program stores them.
        const QString codeWord = QString::fromLatin1(registerstore::field::CodeWord);
        // A row whose code word is missing or null is left so; hashing it would turn no word into
        // a word.
        if (r.contains(codeWord) && !r.value(codeWord).isNull())
            r[codeWord] = registerstore::hashCodeWord(connection, r.value(codeWord).toString());
        insertRow(db, QString::fromLatin1(registerstore::TableName), r);
    }
    sqlite3_close(db);
}

// Unlike writeRegister, builds the table by hand and stores the code words exactly as given,
// without hashing.
void LessonFixture::writeClearRegister(const QList<QVariantMap>& rows)
{
    sqlite3* db = openFresh(path(QStringLiteral("reg.db")));
    // The defaults matter for rows that leave out Rejting, Page or ocenka: those columns then hold
    // 0, while the others hold null.
    exec(db, "CREATE TABLE reg (Nom INTEGER, Fio TEXT, Gruppa TEXT, Rejting REAL DEFAULT 0, Page INTEGER DEFAULT 0, "
             "Word TEXT, ocenka REAL DEFAULT 0); CREATE INDEX fio1 ON reg (Fio);");
    for (const QVariantMap& r : rows)
        insertRow(db, QStringLiteral("reg"), r);
    sqlite3_close(db);
}

// Writes a real Paradox table through pxlib. Each record is a block of bytes in which the fields
// lie back to back in the order of the list, so that order and the lengths fix where each value
// goes. A table with memo fields needs memoName, which is placed beside the table.
void LessonFixture::writeParadoxTable(const QString& relative, const QList<ParadoxField>& fields,
                                      const QList<QVariantMap>& rows, const QString& memoName, int codePage)
{
    const QString file = path(relative);
    QFile::remove(file);
    pxdoc_t* px = PX_new();
    // pxlib takes the field list as its own and frees it with the document.
    auto* list =
        static_cast<pxfield_t*>(px->malloc(px, sizeof(pxfield_t) * size_t(fields.size()), "fixture"));
    for (int i = 0; i < fields.size(); ++i) {
        // The extra byte copies the terminating zero, which pxlib needs to find the end of the
        // name.
        const QByteArray name = fields[i].name.toLatin1();
        list[i].px_fname = static_cast<char*>(px->malloc(px, size_t(name.size() + 1), "fixture"));
        std::memcpy(list[i].px_fname, name.constData(), size_t(name.size() + 1));
        list[i].px_ftype = char(fields[i].type);
        list[i].px_flen = fields[i].length;
        list[i].px_fdc = 0;
    }
    if (PX_create_file(px, list, int(fields.size()), QFile::encodeName(file).constData(),
                       pxfFileTypNonIndexDB) < 0)
        qFatal("fixture: cannot create the Paradox table %s", qPrintable(file));
    // Changes only the mark in the header. The text below is encoded as cp1251 whatever page is
    // given here.
    px->px_head->px_doscodepage = codePage;
    const QString memo = memoName.isEmpty() ? QString() : QFileInfo(file).dir().filePath(memoName);
    if (!memo.isEmpty() && PX_set_blob_file(px, QFile::encodeName(memo).constData()) < 0)
        qFatal("fixture: cannot create the memo file %s", qPrintable(memo));
    QByteArray record(PX_get_recordsize(px), '\0');
    for (const QVariantMap& row : rows) {
        // The buffer serves all rows, so it is cleared to keep values of the previous row out.
        // Zero bytes are also how Paradox stores an empty field.
        record.fill('\0');
        char* at = record.data();
        for (const ParadoxField& f : fields) {
            // The position moves on before the empty check below, so a skipped field still takes
            // its place. With lengths 8, 60 and 20 the fields start at 0, 8 and 68, and the next
            // one at 88.
            char* data = at;
            at += f.length;
            const QVariant v = row.value(f.name);
            // An empty string is treated as null, since an alpha field of zero bytes cannot tell
            // the two apart.
            if (v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty())) continue;
            switch (f.type) {
            case pxfAlpha: {
                // cp1251 has one byte per character, so cutting at the field length never splits a
                // letter.
                QByteArray bytes = plat::encodeCp1251(v.toString());
                bytes.truncate(f.length);
                PX_put_data_alpha(px, data, f.length, bytes.data());
                break;
            }
            case pxfShort:
                PX_put_data_short(px, data, f.length, short(v.toInt()));
                break;
            case pxfLong:
            case pxfAutoInc:
                PX_put_data_long(px, data, f.length, v.toInt());
                break;
            case pxfNumber:
            case pxfCurrency:
                PX_put_data_double(px, data, f.length, v.toDouble());
                break;
            case pxfLogical:
                PX_put_data_byte(px, data, f.length, char(v.toBool() ? 1 : 0));
                break;
            case pxfDate: {
                // Paradox counts days with 1 January of year 1 as day 1, while the SDN of that day
                // is 1721426. So 1 January 2000, SDN 2451545, is stored as 730120.
                const QDate d = v.toDate();
                PX_put_data_long(px, data, f.length,
                                 int(PX_GregorianToSdn(d.year(), d.month(), d.day()) - 1721425));
                break;
            }
            case pxfTime:
                // Milliseconds since midnight: 01:00 is stored as 3600000.
                PX_put_data_long(px, data, f.length, v.toTime().msecsSinceStartOfDay());
                break;
            case pxfTimestamp: {
                // One double holds date and time as milliseconds, on the same day count as
                // pxfDate: one second past midnight on 1 January 2000 is 730120 * 86400000 + 1000
                // = 63082368001000.
                const QDateTime t = v.toDateTime();
                const double days =
                    double(PX_GregorianToSdn(t.date().year(), t.date().month(), t.date().day()) - 1721425);
                PX_put_data_double(px, data, f.length, days * 86400000.0 + t.time().msecsSinceStartOfDay());
                break;
            }
            case pxfMemoBLOb:
            case pxfFmtMemoBLOb:
            case pxfBLOb: {
                // A byte array goes in untouched, so a test can store formatted or binary content;
                // a string is encoded as cp1251 first.
                QByteArray bytes =
                    v.typeId() == QMetaType::QByteArray ? v.toByteArray() : plat::encodeCp1251(v.toString());
                PX_put_data_blob(px, data, f.length, bytes.data(), int(bytes.size()));
                break;
            }
            default:
                // Stops the run for a type without a writer, where the zero bytes would otherwise
                // pass for an empty value.
                qFatal("fixture: no writer for Paradox field type %d", f.type);
            }
        }
        if (PX_put_record(px, record.data()) < 0)
            qFatal("fixture: cannot write a row of %s", qPrintable(file));
    }
    // The table has to be closed before the memo file is measured below. PX_delete then frees the
    // document together with the field list.
    PX_close(px);
    PX_delete(px);
    if (!memo.isEmpty()) {
        // pxlib leaves the last block short; Paradox writes whole blocks.
        QFile m(memo);
        // A file of 5000 bytes is 904 past a block, so it grows to 5000 + 4096 - 904 = 8192; a
        // file that already ends on a block is left alone.
        if (m.size() % 4096) m.resize(m.size() + 4096 - m.size() % 4096);
    }
}

// Describes the frame table as Paradox fields, in the order of frametable::allFields(), which
// becomes the order inside each record.
QList<ParadoxField> LessonFixture::paradoxFrameFields()
{
    // These six fields take the type given here whatever frametable says. They bring in long,
    // currency and both memo types, which the general rule below never picks. The last ten bytes
    // of a memo field point into the memo file, so length 20 keeps ten bytes of the text in the
    // record and length 11 keeps one.
    const QHash<QString, ParadoxField> special{
        {"N", {"N", pxfLong, 4}},
        {"N_Noy", {"N_Noy", pxfNumber, 8}},
        {"Typ_exe", {"Typ_exe", pxfNumber, 8}},
        {"Yes_x0", {"Yes_x0", pxfCurrency, 8}},
        {"Memo1", {"Memo1", pxfFmtMemoBLOb, 20}},
        {"Memo2", {"Memo2", pxfMemoBLOb, 11}},
    };
    QList<ParadoxField> fields;
    for (const QString& name : frametable::allFields()) {
        const QString type = frametable::fieldType(name);
        if (special.contains(name))
            fields << special.value(name);
        else if (type == "INTEGER")
            fields << ParadoxField{name, pxfShort, 2};
        else if (type == "REAL")
            fields << ParadoxField{name, pxfNumber, 8};
        else
            fields << ParadoxField{name, pxfAlpha, 40};
    }
    return fields;
}

void LessonFixture::writeParadoxFrames(const QList<QVariantMap>& frames)
{
    writeParadoxTable(QStringLiteral("wopr1.db"), paradoxFrameFields(), frames, QStringLiteral("WOPR1.MB"));
    for (const char* index : {"WOPR1.PX", "WOPR1.X01", "WOPR1.Y01"})
        writeText(QString::fromLatin1(index), QByteArray(2048, char(0x5a)) + index);
}

// The code words go in as plain text, cut to the 30 bytes of the Word field. There is no memo
// file, since no field here is a memo.
void LessonFixture::writeParadoxRegister(const QList<QVariantMap>& rows)
{
    writeParadoxTable(QStringLiteral("reg.db"),
                      {{"Nom", pxfNumber, 8},
                       {"Fio", pxfAlpha, 60},
                       {"Gruppa", pxfAlpha, 20},
                       {"Rejting", pxfNumber, 8},
                       {"Page", pxfShort, 2},
                       {"Word", pxfAlpha, 30},
                       {"ocenka", pxfNumber, 8}},
                      rows);
    writeText(QStringLiteral("REG.PX"), QByteArray(2048, char(0x3c)));
}

// Returns the first row with this name, or an empty map when there is none or the table cannot be
// read.
QVariantMap LessonFixture::registerRow(const QString& fio) const
{
    QVariantMap row;
    sqlite3* db = nullptr;
    sqlite3_open_v2(path(QStringLiteral("reg.db")).toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT Nom, Fio, Gruppa, Rejting, Page, Word, ocenka FROM reg WHERE Fio IS ?", -1, &st,
                       nullptr);
    const QByteArray key = fio.toUtf8();
    sqlite3_bind_text(st, 1, key.constData(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(st) == SQLITE_ROW) {
        for (int i = 0; i < sqlite3_column_count(st); ++i) {
            const QString name = QString::fromUtf8(sqlite3_column_name(st, i));
            // Goes by the type of the stored value, not by the column's declaration. A null column
            // still gets its key, with an invalid variant, so it differs from a column that is not
            // there.
            switch (sqlite3_column_type(st, i)) {
            case SQLITE_NULL: row[name] = QVariant(); break;
            case SQLITE_INTEGER: row[name] = sqlite3_column_int64(st, i); break;
            case SQLITE_FLOAT: row[name] = sqlite3_column_double(st, i); break;
            default: row[name] = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
            }
        }
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return row;
}

// Gives -1 when the table cannot be read, so a missing register does not look like an empty one,
// which gives 0.
int LessonFixture::registerCount() const
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(path(QStringLiteral("reg.db")).toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM reg", -1, &st, nullptr);
    const int n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
    sqlite3_finalize(st);
    sqlite3_close(db);
    return n;
}

// Finds whose code word this is by hashing it against the same register file and comparing hashes,
// as the stored word cannot be read back. If several rows share the word, the first name in order
// is taken; with no match the result is a null string.
QString LessonFixture::signInName(const QString& codeWord) const
{
    const QString file = path(QStringLiteral("reg.db"));
    const QByteArray hash = registerstore::hashCodeWord(file, codeWord).toUtf8();
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT Fio FROM reg WHERE Word = ? ORDER BY Fio LIMIT 1", -1, &st, nullptr);
    sqlite3_bind_text(st, 1, hash.constData(), int(hash.size()), SQLITE_TRANSIENT);
    const QString fio = sqlite3_step(st) == SQLITE_ROW
                            ? QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)))
                            : QString();
    sqlite3_finalize(st);
    sqlite3_close(db);
    return fio;
}

// A file that cannot be opened and an empty file both give an empty array.
QByteArray LessonFixture::readBytes(const QString& relative) const
{
    QFile f(path(relative));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the parent folder when needed. The format follows the ending: ".bmp" in small letters
// gives BMP, anything else JPEG, which is lossy, so colours read back may differ slightly.
void LessonFixture::writePicture(const QString& relative, QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    const QString p = path(relative);
    QDir().mkpath(QFileInfo(p).path());
    // On failure QVERIFY2 marks the test as failed and returns from this function only; the
    // calling test goes on.
    QVERIFY2(image.save(p, relative.endsWith(QLatin1String(".bmp")) ? "BMP" : "JPEG"), qPrintable(p));
}

void LessonFixture::writeWav(const QString& relative, int durationMs)
{
    plat::writeWav(path(relative), plat::toneSamples(440, durationMs));
}

// Replaces the whole file. The folder must exist already, as it does for those the constructor
// makes.
void LessonFixture::writeText(const QString& relative, const QByteArray& bytes)
{
    QFile f(path(relative));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

void LessonFixture::start()
{
    // The earlier folder is noted only once. On a start after stop() the course folder is already
    // current, and noting it again would lose the way back.
    if (!m_inFolder) {
        m_previousDir = QDir::currentPath();
        QDir::setCurrent(m_dir.path());
        m_inFolder = true;
    }
    // If a program is still running, the new one is built before the old one is destroyed; call
    // stop() first to have only one at a time.
    m_program = std::make_unique<LessonProgram>();
}

// The course folder stays current and its files stay in place, so start() can follow to check what
// a second run finds.
void LessonFixture::stop() { m_program.reset(); }

// Goes straight to the lesson window, past the splash and the sign-in.
void LessonFixture::showLesson() { lessonWindow().showActive(); }

// This accessor and those after it dereference m_program, so they need a start() before them, and
// the references they return end with stop() or the next start().
LessonState& LessonFixture::state() { return m_program->state(); }
plat::Dataset& LessonFixture::frames() { return m_program->frames(); }
plat::Dataset& LessonFixture::studentRegister() { return m_program->studentRegister(); }
SplashWindow& LessonFixture::splashWindow() { return m_program->splashWindow(); }
SignInWindow& LessonFixture::signInWindow() { return m_program->signInWindow(); }
LessonWindow& LessonFixture::lessonWindow() { return m_program->lessonWindow(); }
ResultsWindow& LessonFixture::resultsWindow() { return m_program->resultsWindow(); }
FrameEditorWindow& LessonFixture::frameEditorWindow() { return m_program->frameEditorWindow(); }
JournalWindow& LessonFixture::journalWindow() { return m_program->journalWindow(); }

// Sets the process's file size limit to zero, so a write to a regular file fails with EFBIG, much
// as on a full disk. It holds for the whole process, so keep the object's scope to the step under
// test.
NoRoomForFiles::NoRoomForFiles()
{
    getrlimit(RLIMIT_FSIZE, &m_saved);
    m_handler = std::signal(SIGXFSZ, SIG_IGN); // a write then fails instead of ending the test
    rlimit none = m_saved;
    // Only the soft limit is lowered. The hard limit stays, because an ordinary process could not
    // raise it again and the destructor would fail to restore it.
    none.rlim_cur = 0;
    setrlimit(RLIMIT_FSIZE, &none);
}

NoRoomForFiles::~NoRoomForFiles()
{
    // The limit is lifted before the signal handler returns; in the other order a write in between
    // could end the test.
    setrlimit(RLIMIT_FSIZE, &m_saved);
    std::signal(SIGXFSZ, m_handler);
}
