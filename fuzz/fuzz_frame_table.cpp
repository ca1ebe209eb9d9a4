// The lesson's frame table: a table of every column type and value SQLite allows, read
// row by row as the lesson player reads its frames.
//
// The input is a sequence of cells, each a column byte (modulo the column count), a kind
// byte and the value: kind 0 starts a new row, 1 an integer (8 bytes), 2 a real (8
// bytes), 3 a text and 4 a blob (a length byte, then the bytes), 5 NULL. A value goes to
// its column whatever the column's declared type, as SQLite lets any tool store it.

#include "app/error.h"
#include "data/dataset.h"
#include "frametable.h"
#include "fuzzcheck.h"
#include "lessonmap.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstring>

namespace {

struct Cell
{
    int kind;
    qint64 integer = 0;
    double real = 0;
    QByteArray bytes;
};

using Row = QMap<int, Cell>;

QList<Row> rowsOf(const uint8_t* data, size_t size, int columnCount)
{
    QList<Row> rows;
    size_t at = 0;
    auto take = [&](size_t n) {
        const bool ok = at + n <= size;
        at += n;
        return ok;
    };
    while (at + 2 <= size && rows.size() < 64) {
        const int column = data[at] % columnCount;
        const int kind = data[at + 1] % 6;
        at += 2;
        if (kind == 0 || rows.isEmpty()) rows << Row();
        if (kind == 0) continue;
        Cell cell{kind};
        const size_t from = at;
        if (kind == 1 || kind == 2) {
            if (!take(8)) break;
            std::memcpy(kind == 1 ? static_cast<void*>(&cell.integer) : static_cast<void*>(&cell.real), data + from, 8);
        } else if (kind == 3 || kind == 4) {
            if (!take(1)) break;
            const size_t length = data[from];
            if (!take(length)) break;
            cell.bytes = QByteArray(reinterpret_cast<const char*>(data + from + 1), qsizetype(length));
        }
        rows.last()[column] = cell;
    }
    return rows;
}

void store(const QString& file, const QStringList& fields, const QList<Row>& rows)
{
    QFile::remove(file);
    sqlite3* db = nullptr;
    if (sqlite3_open(file.toUtf8().constData(), &db) != SQLITE_OK) abort();
    sqlite3_exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    if (sqlite3_exec(db, frametable::createStatement().toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        abort();
    QStringList marks;
    for (int i = 0; i < fields.size(); ++i) marks << QStringLiteral("?");
    const QByteArray sql = QStringLiteral("INSERT INTO %1 VALUES (%2)")
                               .arg(QLatin1String(frametable::TableName), marks.join(u','))
                               .toUtf8();
    sqlite3_stmt* insert = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &insert, nullptr) != SQLITE_OK) abort();
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (const Row& row : rows) {
        sqlite3_reset(insert);
        sqlite3_clear_bindings(insert);
        for (auto it = row.cbegin(); it != row.cend(); ++it) {
            const int at = it.key() + 1;
            const Cell& c = it.value();
            switch (c.kind) {
            case 1: sqlite3_bind_int64(insert, at, c.integer); break;
            case 2: sqlite3_bind_double(insert, at, c.real); break;
            case 3: sqlite3_bind_text(insert, at, c.bytes.constData(), int(c.bytes.size()), SQLITE_TRANSIENT); break;
            case 4: sqlite3_bind_blob(insert, at, c.bytes.constData(), int(c.bytes.size()), SQLITE_TRANSIENT); break;
            default: sqlite3_bind_null(insert, at); break;
            }
        }
        if (sqlite3_step(insert) != SQLITE_DONE) abort();
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(insert);
    sqlite3_close(db);
}

// A read the lesson makes of a field; a blank or non-numeric field read as a number
// throws plat::Error, which the lesson reports, so that is an answer too.
template <class Read>
void tryRead(Read read)
{
    try {
        read();
    } catch (const plat::Error&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QStringList fields = frametable::allFields();
    // In memory where the system has a memory file system: the table is written anew
    // for every input.
    static const QTemporaryDir folder(QDir(QStringLiteral("/dev/shm")).exists()
                                          ? QStringLiteral("/dev/shm/fuzz_frame_table-XXXXXX")
                                          : QDir::tempPath() + QStringLiteral("/fuzz_frame_table-XXXXXX"));
    static const QString file = folder.filePath(QString::fromLatin1(frametable::FileName));

    const QList<Row> rows = rowsOf(data, size, int(fields.size()));
    store(file, fields, rows);

    plat::Dataset frames;
    frames.setDatabaseFile(file);
    frames.setTableName(QString::fromLatin1(frametable::TableName));
    frames.open();
    FUZZ_CHECK(frames.recordCount() == rows.size(), QString::number(frames.recordCount()));
    FUZZ_CHECK(frametable::anyFrameShowsPage(file) == [&] {
        for (const Row& row : rows) {
            const int page = int(fields.indexOf(QString::fromLatin1(frametable::field::Page)));
            const Cell c = row.value(page, Cell{5});
            if (c.kind == 5 || !(c.kind == 3 && c.bytes == "w")) return true;
        }
        return false;
    }());

    namespace frame = frametable::field;
    auto read = [&](int row, const char* field) { return frames.valueAt(row, QString::fromLatin1(field)); };
    QVector<lessonmap::Frame> map;
    for (int i = 0; i < frames.recordCount(); ++i) {
        lessonmap::Frame f{read(i, frame::Number), read(i, lessonmap::RightJump), read(i, lessonmap::WrongJump),
                           read(i, lessonmap::StreakJump), read(i, frame::Scored)};
        const QVariant second = read(i, frame::SecondPicture);
        f.endsLesson = !second.isNull() && second.toString() == QLatin1String("EXIT");
        map << f;
    }
    const lessonmap::Report report = lessonmap::check(map);
    FUZZ_CHECK(report.broken.size() == map.size() && report.unreachable.size() == map.size());
    for (const auto& broken : report.broken)
        for (const lessonmap::BrokenJump& jump : broken) FUZZ_CHECK(!lessonmap::describe(jump).isEmpty());

    for (int i = 0; i < frames.recordCount(); ++i) {
        frames.moveTo(i);
        for (int streak : {0, 3, 4}) {
            const QList<int> next = lessonmap::framesAfterAnswer(map, i, streak);
            FUZZ_CHECK(!next.isEmpty());
            for (int to : next) FUZZ_CHECK(to >= 0 && to < map.size(), QString::number(to));
        }
        // Every field as the lesson reads it: markers and blanks as values, boxes as whole
        // numbers, the answer area and flags as numbers, names and texts as text.
        for (const QString& name : fields) {
            const QVariant value = frames.value(name);
            FUZZ_CHECK(value.isNull() == frames.isNull(name), name);
            // A blank field always throws when read as a number or text; the lesson
            // mostly looks before it reads, and throwing costs the run most of its speed.
            if (!value.isNull()) {
                tryRead([&] { frames.asInteger(name); });
                tryRead([&] { frames.asFloat(name); });
                tryRead([&] { frames.asString(name); });
            }
            FUZZ_CHECK(frames.valueAt(i, name) == value, name);
        }
    }
    frames.close();
    return 0;
}
