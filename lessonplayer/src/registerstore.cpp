/*
 * Keeps the students' register, its hashed code words and its log of answers, in a SQLite file or
 * in a server's database. A caller prepares the store first, with ensure for a file or
 * ensureOnServer for a server, because hashing a code word reads the salt and limits from reg_key.
 * One salt serves the whole register, so equal words give equal hashes and can be compared in SQL.
 * Changes that span several statements run in one transaction that is rolled back on failure.
 * Failures are thrown as plat::Error, except that a missing path log is reported as text and
 * logAnswer returns false.
 */
#include "registerstore.h"

#include "app/error.h"
#include "data/sqliteconnection.h"
#include "data/storeconnection.h"

#include <QCursor>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QList>
#include <QScopeGuard>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sodium.h>
#include <sqlite3.h>

namespace registerstore {

namespace {

// Interactive limits: about a tenth of a second once per sign-in, far too slow for
// trying a dictionary of code words against a copied register.
struct KeyParams
{
    // One salt for the whole register, not one per student: storeTeacher finds a taken word by
    // comparing hashes, and hashClearWords hashes a shared word once. Both would fail with a salt
    // in each row.
    QByteArray salt;
    qint64 opsLimit = 0;
    qint64 memLimit = 0;
};

// One column of reg: its name and the SQL that follows the name in CREATE TABLE, default included.
struct FieldType
{
    const char* name;
    const char* type;
};

// The order matters beyond the new table: allFields returns it, and copyToServer takes value 0 as
// the number and value 1 as the name when it reports a row it could not copy.
const FieldType Fields[] = {{field::Number, "INTEGER"},
                            {field::Name, "TEXT"},
                            {field::Class, "TEXT"},
                            {field::Rating, "REAL DEFAULT 0"},
                            {field::Page, "INTEGER DEFAULT 0"},
                            {field::CodeWord, "TEXT"},
                            {field::Grade, "REAL DEFAULT 0"}};

// The path log and what keeps it with its students. A student's rows go with the
// student: SQLite gives a new row the key of a deleted last row again, and the new student
// must not inherit the old one's answers.
QByteArray pathLogStatement()
{
    // The student column holds the rowid of the row in reg, not the student's number, so
    // renumbering a student leaves the answers attached. The trigger compares with old.rowid for
    // the same reason. IF NOT EXISTS lets the text run on a register that has some of these parts
    // already.
    return "CREATE TABLE IF NOT EXISTS reg_path (student INTEGER NOT NULL, frame INTEGER, answer TEXT, "
           "correct INTEGER NOT NULL, answered_at TEXT NOT NULL);"
           "CREATE INDEX IF NOT EXISTS reg_path_student ON reg_path (student);"
           "CREATE TRIGGER IF NOT EXISTS reg_path_forget AFTER DELETE ON reg "
           "BEGIN DELETE FROM reg_path WHERE student = old.rowid; END;";
}

// The register's tables, made where they are missing.
QByteArray createStatement()
{
    QStringList columns;
    for (const FieldType& f : Fields)
        columns << QStringLiteral("%1 %2").arg(QLatin1String(f.name), QLatin1String(f.type));
    // An existing reg keeps its columns as they are, since IF NOT EXISTS adds none; ensure calls
    // requireFields for that case. No column is declared as the primary key, so rows are told
    // apart by SQLite's implicit rowid.
    return QStringLiteral(
               "CREATE TABLE IF NOT EXISTS reg (%1);"
               "CREATE INDEX IF NOT EXISTS fio1 ON reg (Fio);"
               "CREATE TABLE IF NOT EXISTS reg_key (salt BLOB NOT NULL, opslimit INTEGER NOT NULL, "
               "memlimit INTEGER NOT NULL);")
               .arg(columns.join(QLatin1String(", ")))
               .toUtf8() +
           pathLogStatement();
}

// Reads the connection's latest error message, so call it before another statement on the same
// handle replaces that message.
[[noreturn]] void fail(sqlite3* db, const QString& what)
{
    throw plat::Error(QStringLiteral("%1: %2").arg(what, QString::fromUtf8(sqlite3_errmsg(db))));
}

// The text may hold several statements. SQLite stops at the first that fails and keeps the effect
// of those before it, which is why the table-making calls run inside a transaction.
void exec(sqlite3* db, const char* sql, const QString& what)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail(db, what);
}

bool tableExists(sqlite3* db, const char* table)
{
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE type='table' AND name=?", -1, &st, nullptr);
    // SQLITE_STATIC makes SQLite use the caller's pointer without a copy; the name has to live
    // only until the finalize below.
    sqlite3_bind_text(st, 1, table, -1, SQLITE_STATIC);
    const bool found = sqlite3_step(st) == SQLITE_ROW;
    sqlite3_finalize(st);
    return found;
}

// Reads the key from the store on each call and keeps no copy, so a key inserted earlier in the
// same transaction, or first by another PC, is the one used.
KeyParams readKey(plat::Connection& connection)
{
    KeyParams key;
    plat::Query read =
        connection.query(QStringLiteral("SELECT salt, opslimit, memlimit FROM reg_key LIMIT 1"));
    // A false next() means either no row or a failure; failed() tells them apart, and only the
    // failure is reported with the store's reason.
    if (!read.ok() || (!read.next() && read.failed()))
        throw plat::Error(QStringLiteral("Не удалось прочитать ключ журнала %1: %2")
                              .arg(connection.location(), connection.reason()));
    if (!read.failed()) {
        key.salt = read.value(0).toByteArray();
        key.opsLimit = read.int64(1);
        key.memLimit = read.int64(2);
    }
    // crypto_pwhash reads exactly crypto_pwhash_SALTBYTES bytes from the salt's pointer, whatever
    // the array's size, so a shorter salt must stop here. Limits of zero or less must too, because
    // they are later converted to unsigned types.
    if (key.salt.size() != crypto_pwhash_SALTBYTES || key.opsLimit <= 0 || key.memLimit <= 0)
        throw plat::Error(QStringLiteral("Ключ журнала учащихся повреждён (таблица reg_key)."));
    return key;
}

// The flags decide whether a missing file is created: ensure passes SQLITE_OPEN_CREATE, the other
// callers do not and get an error instead. The returned handle belongs to the caller.
sqlite3* openRegister(const QString& path, int flags)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr) != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails. The message lives in that
        // handle, so it is copied before the close.
        const QString reason = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        throw plat::Error(QStringLiteral("Не удалось открыть журнал учащихся %1: %2")
                              .arg(QFileInfo(path).absoluteFilePath(), reason));
    }
    plat::prepareStoreConnection(db, path);
    return db;
}

// May be called repeatedly: sodium_init returns 0 the first time, 1 when the library is ready
// already, and a negative value only on failure.
void initSodium()
{
    if (sodium_init() < 0)
        throw plat::Error(QStringLiteral("Не удалось подготовить хеширование кодовых слов."));
}

// A copy of the register beside it, named with today's date (and a number when that name
// is taken), readable by its owner alone: it holds the code words in the clear. The file
// is created exclusively, so an existing copy is never overwritten.
QString backUp(const QString& where)
{
    // completeBaseName drops just the last extension. For reg.db the first copy is reg-DATE.db and
    // the next that day reg-DATE-2.db, with DATE in ISO form; a name without an extension gets no
    // trailing dot.
    const QFileInfo info(where);
    const QString stem =
        info.completeBaseName() + QLatin1Char('-') + QDate::currentDate().toString(Qt::ISODate);
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    const auto failed = [&](const QString& copy, int error) {
        return plat::Error(QStringLiteral("Не удалось сохранить копию журнала учащихся %1 в %2: %3")
                               .arg(where, copy, QString::fromLocal8Bit(std::strerror(error))));
    };
    // The first name has no number and the last tried ends in 999, so one day has room for 999
    // copies before the error below.
    for (int n = 1; n < 1000; ++n) {
        const QString copy = info.dir().filePath(
            n == 1 ? stem + suffix : QStringLiteral("%1-%2%3").arg(stem).arg(n).arg(suffix));
        const int out =
            ::open(QFile::encodeName(copy).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        // Only a taken name moves on to the next number. Another error, such as a folder closed
        // for writing, would meet the following names as well and ends the search.
        if (out < 0 && errno == EEXIST) continue;
        if (out < 0) throw failed(copy, errno);
        // From here error keeps the first failure, 0 meaning none. The later steps test it, so a
        // failed close cannot hide the reason the copying stopped.
        int error = ::fchmod(out, 0600) == 0 ? 0 : errno; // whatever the umask
        const int in = error ? -1 : ::open(QFile::encodeName(where).constData(), O_RDONLY | O_CLOEXEC);
        if (!error && in < 0) error = errno;
        char buffer[64 * 1024];
        while (!error) {
            const ssize_t got = ::read(in, buffer, sizeof buffer);
            // A signal interrupted the read before it delivered anything; it is simply repeated. A
            // result of 0 is the end of the file and leaves the loop without an error.
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) {
                error = got < 0 ? errno : 0;
                break;
            }
            // write may take less than it was given. With got at 65536 and a first write of 40000,
            // the next round starts at offset 40000 with the remaining 25536 bytes.
            for (ssize_t done = 0; done < got && !error;) {
                const ssize_t put = ::write(out, buffer + done, size_t(got - done));
                if (put >= 0)
                    done += put;
                else if (errno != EINTR)
                    error = errno;
            }
        }
        if (in >= 0) ::close(in);
        // The caller replaces the clear words once this function returns, so the copy is flushed
        // to the disk first. close can report a late write error too and therefore counts.
        if (!error && ::fsync(out) != 0) error = errno;
        if (::close(out) != 0 && !error) error = errno;
        if (error) {
            ::unlink(QFile::encodeName(copy).constData());
            // The unfinished copy has been unlinked by now, so a failure leaves no partial file
            // holding clear words.
            throw failed(copy, error);
        }
        return copy;
    }
    throw plat::Error(
        QStringLiteral("Не удалось сохранить копию журнала учащихся %1: в папке уже слишком много копий")
            .arg(where));
}

// Shown while a window waits on work that takes seconds; the command line has no cursor.
class BusyCursor
{
public:
    // Qt keeps override cursors on a stack, so the destructor must undo exactly what was set here;
    // both test the same constant m_gui.
    BusyCursor()
    {
        if (m_gui) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~BusyCursor()
    {
        if (m_gui) QGuiApplication::restoreOverrideCursor();
    }
    // A copy would restore the cursor a second time and take away one that somebody else had set.
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    // Under a plain QCoreApplication, or with no application object, the cast gives null and the
    // class does nothing.
    const bool m_gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
};

// Replaces every clear code word by its hash, inside the caller's transaction. Values that
// already carry the hash's prefix (put there by hand, or left from a lost key table) are
// left alone: hashing a hash would only lock that student out for good. Returns how many
// rows changed.
int hashClearWords(sqlite3* db, const QString& where)
{
    // The rows are gathered before the first UPDATE, so the SELECT is finished when the table
    // begins to change. Call this after addKeyIfMissing, since the hashing below needs the row in
    // reg_key.
    QList<QPair<qint64, QString>> rows;
    sqlite3_stmt* st = nullptr;
    // The prefix argon2id: is 9 characters long, the length substr compares. Null and empty words
    // are skipped, so a student without a code word stays without one.
    if (sqlite3_prepare_v2(db,
                           "SELECT rowid, Word FROM reg WHERE Word IS NOT NULL AND Word <> '' "
                           "AND substr(Word, 1, 9) <> 'argon2id:'",
                           -1, &st, nullptr) != SQLITE_OK)
        fail(db, QStringLiteral("Не удалось прочитать кодовые слова журнала ") + where);
    while (sqlite3_step(st) == SQLITE_ROW)
        rows.append({sqlite3_column_int64(st, 0),
                     QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)))});
    sqlite3_finalize(st);
    if (rows.isEmpty()) return 0;

    QHash<QString, QString> hashes; // students who share a word share its hash: hash it once
    {
        // The same handle is used on purpose: the key may have been inserted in this still open
        // transaction, where another connection would not see it. Borrowed, because db is needed
        // again below.
        plat::SqliteConnection connection(db, where, plat::SqliteConnection::Borrowed{});
        const BusyCursor busy;
        for (const auto& row : rows) {
            if (!hashes.contains(row.second)) hashes.insert(row.second, hashCodeWord(connection, row.second));
        }
    }
    if (sqlite3_prepare_v2(db, "UPDATE reg SET Word = ? WHERE rowid = ?", -1, &st, nullptr) != SQLITE_OK)
        fail(db, QStringLiteral("Не удалось записать кодовые слова журнала ") + where);
    for (const auto& [rowId, word] : rows) {
        const QByteArray stored = hashes.value(word).toUtf8();
        // One prepared statement serves all rows and must be reset before it can take new values;
        // on the first round the reset has no effect.
        sqlite3_reset(st);
        // SQLITE_TRANSIENT makes SQLite copy the text, as stored ends with this round of the loop.
        sqlite3_bind_text(st, 1, stored.constData(), int(stored.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(st, 2, rowId);
        if (sqlite3_step(st) != SQLITE_DONE) {
            const QString reason = QString::fromUtf8(sqlite3_errmsg(db));
            sqlite3_finalize(st);
            throw plat::Error(
                QStringLiteral("Не удалось заменить кодовые слова журнала %1 хешами: %2").arg(where, reason));
        }
    }
    sqlite3_finalize(st);
    // Counts rows, not different words: three students of whom two share a word cost two hashings
    // and give 3.
    return int(rows.size());
}

// A table reg made by another tool may lack a field the windows read or write; said here,
// with the file, every sign-in and store would fail on it later without naming the file.
void requireFields(sqlite3* db, const QString& where)
{
    QStringList present;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA table_info(reg)", -1, &st, nullptr) != SQLITE_OK)
        fail(db, QStringLiteral("Не удалось прочитать поля журнала учащихся ") + where);
    while (sqlite3_step(st) == SQLITE_ROW)
        present << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))).toLower();
    sqlite3_finalize(st);
    for (const QString& name : allFields()) {
        if (!present.contains(name.toLower()))
            throw plat::Error(
                QStringLiteral("В журнале учащихся %1 в таблице reg нет поля %2.").arg(where, name));
    }
}

// The register's salt and hashing limits, made once: a register without them has no hashes yet.
void addKeyIfMissing(sqlite3* db, const QString& where)
{
    // Both callers hold the write lock here. Without it two programs could each count zero rows
    // and each insert a salt, and words hashed with one would not match under the other.
    sqlite3_stmt* count = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM reg_key", -1, &count, nullptr);
    sqlite3_step(count);
    const bool hasKey = sqlite3_column_int(count, 0) > 0;
    sqlite3_finalize(count);
    // An existing key is kept as it is: with a new salt, none of the hashes stored so far would
    // match their words again.
    if (!hasKey) {
        unsigned char salt[crypto_pwhash_SALTBYTES];
        randombytes_buf(salt, sizeof salt);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO reg_key (salt, opslimit, memlimit) VALUES (?, ?, ?)", -1, &st,
                           nullptr);
        sqlite3_bind_blob(st, 1, salt, sizeof salt, SQLITE_TRANSIENT);
        // The limits are stored beside the salt and read back for later hashing, so the hashes
        // stay comparable even if a later libsodium changes its constants.
        sqlite3_bind_int64(st, 2, crypto_pwhash_OPSLIMIT_INTERACTIVE);
        sqlite3_bind_int64(st, 3, crypto_pwhash_MEMLIMIT_INTERACTIVE);
        const int rc = sqlite3_step(st);
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) fail(db, QStringLiteral("Не удалось записать ключ журнала ") + where);
    }
}

// A register made before the path log gains it. A register that cannot take it just now
// (read-only, another program writing) still opens: its answers are not logged this time,
// and the next start tries again. Returns why it could not, empty when added.
QString addPathLog(sqlite3* db, const QString& where)
{
    // Asked again under the lock: another copy of the program may have added it.
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK &&
        (tableExists(db, PathTableName) ||
         sqlite3_exec(db, pathLogStatement().constData(), nullptr, nullptr, nullptr) == SQLITE_OK) &&
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK)
        return {};
    // Copied before the ROLLBACK, which would replace the message. If BEGIN itself failed there is
    // nothing to roll back, and the error this gives is ignored.
    const QString reason = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return QStringLiteral("В журнал учащихся %1 не удалось добавить таблицу reg_path (путь учащегося: "
                          "ответы по кадрам): %2. Результаты сохраняются, но ответы этого занятия в "
                          "журнал не записываются.")
        .arg(where, reason);
}

} // namespace

// In the order of Fields, which copyToServer uses for the columns, the parameters and the values
// alike.
QStringList allFields()
{
    QStringList names;
    for (const FieldType& f : Fields)
        names << QString::fromLatin1(f.name);
    return names;
}

// Ignores letter case and returns the declaration with its default, such as REAL DEFAULT 0; a null
// string means that reg has no such field.
QString fieldType(const QString& name)
{
    for (const FieldType& f : Fields) {
        if (name.compare(QLatin1String(f.name), Qt::CaseInsensitive) == 0) return QString::fromLatin1(f.type);
    }
    return QString();
}

// What happens depends on the tables found. Without reg, the missing tables are made. With reg but
// no reg_key, the register is an old one with clear words: it is copied, then hashed. With both,
// only a missing path log is added. A path log that cannot be added is put in the report and the
// register still opens; the other failures are thrown.
EnsureReport ensure(const QString& path)
{
    initSodium();
    const QString where = QFileInfo(path).absoluteFilePath();
    sqlite3* db = openRegister(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    EnsureReport report;
    try {
        // Opening a SQLite file does not read it yet. This first query does, so a file that is no
        // database, or one that is locked, shows up here and gets its own message.
        if (sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK) {
            // A lock another program holds is not a damaged file: the teacher has to close
            // that program, not replace the register.
            fail(db, (sqlite3_errcode(db) == SQLITE_BUSY
                          ? QStringLiteral("Журнал учащихся %1 занят другой программой")
                          : QStringLiteral("Журнал учащихся %1 не читается как база SQLite"))
                         .arg(where));
        }
        if (!tableExists(db, "reg") || !tableExists(db, "reg_key")) {
            // IMMEDIATE takes the write lock now, not at the first change, so what is asked below
            // still holds when the tables are made.
            exec(db, "BEGIN IMMEDIATE",
                 QStringLiteral("Журнал учащихся %1 занят или закрыт для записи").arg(where));
            // Asked again under the lock: another copy of the program may have converted the
            // register while this one waited.
            const bool clearWords = tableExists(db, "reg") && !tableExists(db, "reg_key");
            // Comes before the first change, since the copy has to hold the words that
            // hashClearWords replaces further down.
            if (clearWords) report.backupPath = backUp(where);
            exec(db, createStatement().constData(),
                 QStringLiteral("Не удалось создать журнал учащихся ") + where);
            // Must come before hashClearWords, which reads this key through hashCodeWord.
            addKeyIfMissing(db, where);
            if (clearWords) report.hashedWords = hashClearWords(db, where);
            // The new tables, the key and the hashed words become visible together. A register
            // with a key but words still in the clear would not be converted at the next start,
            // because reg_key would then exist.
            exec(db, "COMMIT", QStringLiteral("Не удалось сохранить журнал учащихся ") + where);
        } else if (!tableExists(db, PathTableName)) {
            report.pathLogProblem = addPathLog(db, where);
        }
        requireFields(db, where);
    } catch (...) {
        // Also reached when no transaction is open, for instance after a failed first read; SQLite
        // then refuses the ROLLBACK and the result is ignored.
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        plat::closeStoreConnection(db);
        // The register is as it was, so its copy would only be one more file of clear words.
        if (!report.backupPath.isEmpty()) QFile::remove(report.backupPath);
        throw;
    }
    plat::closeStoreConnection(db);
    return report;
}

// Unlike ensure, it makes no backup, creates neither the file nor reg, and requires both to exist.
// A second run on the same file finds the prefixed hashes, changes nothing and returns 0.
int hashClearCopy(const QString& path)
{
    initSodium();
    const QString where = QFileInfo(path).absoluteFilePath();
    sqlite3* db = openRegister(path, SQLITE_OPEN_READWRITE);
    try {
        exec(db, "BEGIN IMMEDIATE",
             QStringLiteral("Журнал учащихся %1 занят или закрыт для записи").arg(where));
        exec(db,
             "CREATE TABLE IF NOT EXISTS reg_key (salt BLOB NOT NULL, opslimit INTEGER NOT NULL, "
             "memlimit INTEGER NOT NULL);",
             QStringLiteral("Не удалось создать ключ журнала ") + where);
        // Keeps a key that the file brought along; hashes already in it were made with that salt.
        addKeyIfMissing(db, where);
        const int hashed = hashClearWords(db, where);
        exec(db, "COMMIT", QStringLiteral("Не удалось сохранить журнал учащихся ") + where);
        plat::closeStoreConnection(db);
        return hashed;
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        plat::closeStoreConnection(db);
        throw;
    }
}

// Meant for a report whose backupPath is set: the text names the copy and the number of replaced
// words without checking either.
QString conversionNotice(const QString& path, const EnsureReport& report)
{
    return QStringLiteral("Кодовые слова журнала %1 теперь хранятся в виде хешей (заменено: %2).\n\n"
                          "Копия прежнего файла сохранена как %3. В ней кодовые слова записаны открыто: "
                          "храните её в надёжном месте или удалите.")
        .arg(QFileInfo(path).absoluteFilePath())
        .arg(report.hashedWords)
        .arg(report.backupPath);
}

// Opens the register without creating it, so a wrong path gives an error and no new file. The
// connection takes over the handle, and the overload below does the work.
TeacherResult storeTeacher(const QString& path, const QString& name, const QString& codeWord)
{
    plat::SqliteConnection connection(openRegister(path, SQLITE_OPEN_READWRITE),
                                      QFileInfo(path).absoluteFilePath());
    return storeTeacher(connection, name, codeWord);
}

namespace {

using plat::quoted;

// The register's own columns by their spelling in the table, quoted.
QString column(const char* name)
{
    return quoted(QString::fromLatin1(name));
}

// The failure of a statement on the register, with the store's reason.
plat::Error storeFailure(plat::Connection& connection, const QString& what)
{
    return plat::Error(QStringLiteral("%1 (%2): %3").arg(what, connection.location(), connection.reason()));
}

// Holds the register for writing until the transaction ends: SQLite's write transaction
// does, a server's rows are other PCs' to write meanwhile unless the table is locked.
void beginHolding(plat::Connection& connection, const QString& tables)
{
    if (!connection.begin())
        throw storeFailure(connection, QStringLiteral("Журнал учащихся занят или закрыт для записи"));
    // BEGIN on PostgreSQL locks no table, and LOCK TABLE is valid only inside a transaction, hence
    // the order. This mode holds off other writers and others asking for the same lock, while
    // plain reads go on.
    if (connection.kind() == plat::Connection::Kind::PostgreSQL &&
        !connection.exec(QStringLiteral("LOCK TABLE %1 IN SHARE ROW EXCLUSIVE MODE").arg(tables))) {
        // Built before the rollback, so that it carries the reason the lock was refused.
        const plat::Error failure = storeFailure(connection, QStringLiteral("Журнал учащихся занят"));
        connection.rollback();
        throw failure;
    }
}

// Runs a statement of the transaction to its end; false when the store refused it.
bool run(plat::Query& query)
{
    // A statement the store would not prepare is not stepped. Otherwise the loop also passes over
    // rows the statement returns, as the INSERT with a returned row id in copyToServer does.
    if (!query.ok()) return false;
    while (query.next()) {
    }
    return !query.failed();
}

} // namespace

// The teacher is the row with number 1. If there is one, its name and code word are replaced and
// its other fields stay; otherwise a row is added. WordTaken means another row has the same hash
// and nothing was written.
TeacherResult storeTeacher(plat::Connection& connection, const QString& name, const QString& codeWord)
{
    const QString rowId = quoted(connection.rowIdColumn(QString::fromLatin1(TableName)));
    const QString failure = QStringLiteral("Не удалось записать учителя в журнал учащихся");
    // Hashed before taking the lock: it is the slow step, and nobody has to wait for it.
    const QString hash = hashCodeWord(connection, codeWord);
    beginHolding(connection, QStringLiteral("reg"));
    try {
        // Should several rows have number 1, the first by name, then by row id, is taken, so
        // repeated calls pick by the same rule.
        plat::Query teacher =
            connection.query(QStringLiteral("SELECT %1 FROM reg WHERE %2 = 1 ORDER BY %3, %1 LIMIT 1")
                                 .arg(rowId, column(field::Number), column(field::Name)));
        const bool replace = teacher.ok() && teacher.next();
        if (teacher.failed() && !replace) throw storeFailure(connection, failure);
        // With no teacher yet, -1 stands for a row id that the stores do not hand out by
        // themselves, so the search below covers all rows.
        const qint64 teacherRow = replace ? teacher.int64(0) : -1;
        // The teacher's own row is left out, so a teacher may change the name and keep the word.
        // The comparison works on hashes because the whole register shares one salt.
        plat::Query taken = connection.query(QStringLiteral("SELECT 1 FROM reg WHERE %1 = ?1 AND %2 <> ?2")
                                                 .arg(column(field::CodeWord), rowId));
        if (!taken.ok()) throw storeFailure(connection, failure);
        taken.bind(1, hash);
        taken.bindInt64(2, teacherRow);
        if (taken.next()) {
            // Nothing has been written; this ends the transaction and lets other programs write
            // again.
            connection.rollback();
            return TeacherResult::WordTaken;
        }
        if (taken.failed()) throw storeFailure(connection, failure);
        // Both forms use ?1 for the name and ?2 for the hash, and only the UPDATE has ?3. A new
        // teacher gets number 1 and zeros for rating, page and grade; the class is not named and
        // stays blank.
        plat::Query write = connection.query(
            replace ? QStringLiteral("UPDATE reg SET %1 = ?1, %2 = ?2 WHERE %3 = ?3")
                          .arg(column(field::Name), column(field::CodeWord), rowId)
                    : QStringLiteral("INSERT INTO reg (%1, %2, %3, %4, %5, %6) VALUES (1, ?1, ?2, 0, 0, 0)")
                          .arg(column(field::Number), column(field::Name), column(field::CodeWord),
                               column(field::Rating), column(field::Page), column(field::Grade)));
        if (write.ok()) {
            write.bind(1, name);
            write.bind(2, hash);
            if (replace) write.bindInt64(3, teacherRow);
        }
        if (!run(write)) throw storeFailure(connection, failure);
        if (!connection.commit())
            throw storeFailure(connection, QStringLiteral("Не удалось сохранить журнал учащихся"));
    } catch (...) {
        connection.rollback();
        throw;
    }
    return TeacherResult::Stored;
}

// Called for a row that is already in reg. Returns the number it ends up with: its own if no other
// row has it, otherwise one above the highest. Holding the register makes two PCs settle one after
// the other, so they cannot both pick the same maximum.
qint64 settleNewStudentNumber(plat::Connection& connection, qint64 rowId)
{
    const QString key = quoted(connection.rowIdColumn(QString::fromLatin1(TableName)));
    const QString failure = QStringLiteral("Не удалось записать номер учащегося в журнал учащихся");
    beginHolding(connection, QStringLiteral("reg"));
    try {
        // Gives three values in one row: the student's number, how many other rows share it, and
        // the highest number in the register.
        plat::Query shared = connection.query(
            QStringLiteral("SELECT r.%1, (SELECT count(*) FROM reg o WHERE o.%1 = r.%1 AND o.%2 <> r.%2), "
                           "(SELECT max(%1) FROM reg) FROM reg r WHERE r.%2 = ?1")
                .arg(column(field::Number), key));
        if (!shared.ok()) throw storeFailure(connection, failure);
        shared.bindInt64(1, rowId);
        // No row and no failure means that the student was deleted after being added, which gets a
        // message of its own.
        if (!shared.next()) {
            if (shared.failed()) throw storeFailure(connection, failure);
            connection.rollback();
            throw plat::Error(QStringLiteral("Запись учащегося удалена из журнала учащихся (%1).")
                                  .arg(connection.location()));
        }
        qint64 number = shared.int64(0);
        // Take the numbers 1, 2, 3 and 3, the last being the new student: one other row shares the
        // 3 and the highest is 3, so the new student becomes 4. An unshared number is left alone.
        if (shared.int64(1) > 0) {
            number = shared.int64(2) + 1;
            plat::Query renumber = connection.query(
                QStringLiteral("UPDATE reg SET %1 = ?1 WHERE %2 = ?2").arg(column(field::Number), key));
            if (renumber.ok()) {
                renumber.bindInt64(1, number);
                renumber.bindInt64(2, rowId);
            }
            if (!run(renumber)) throw storeFailure(connection, failure);
        }
        // Needed even when the number did not change, since it ends the transaction and releases
        // the register.
        if (!connection.commit()) throw storeFailure(connection, failure);
        return number;
    } catch (...) {
        connection.rollback();
        throw;
    }
}

namespace {

// The server's register tables, with every field the windows use.
void requireServerTables(plat::Connection& server)
{
    // The server's tables are checked, not made. No value from findTable means the question itself
    // failed, an empty name that the table is not there. reg_path is left out because
    // ensureOnServer treats its absence as a mere notice.
    for (const char* table : {TableName, "reg_key"}) {
        const std::optional<QString> found = server.findTable(QString::fromLatin1(table));
        if (!found) throw storeFailure(server, QStringLiteral("Не удалось прочитать журнал учащихся"));
        if (found->isEmpty())
            throw plat::Error(
                QStringLiteral("В базе журнала учащихся (%1) нет таблицы %2: база не подготовлена "
                               "(администратору: scripts/setup-server.sh --register).")
                    .arg(server.location(), QString::fromLatin1(table)));
    }
    const std::optional<QVector<plat::ColumnInfo>> columns = server.columns(QString::fromLatin1(TableName));
    if (!columns) throw storeFailure(server, QStringLiteral("Не удалось прочитать поля журнала учащихся"));
    for (const QString& name : allFields()) {
        const bool present = std::any_of(columns->cbegin(), columns->cend(), [&](const plat::ColumnInfo& c) {
            return c.name.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (!present)
            throw plat::Error(QStringLiteral("В журнале учащихся (%1) в таблице reg нет поля %2.")
                                  .arg(server.location(), name));
    }
}

// The key passed in may lose to one already stored, and that counts as success. Callers must not
// go on with their own copy; hashCodeWord reads reg_key again for that reason.
void insertKey(plat::Connection& server, const KeyParams& key, const QString& failure)
{
    // Two PCs making the key at once: the table's guard keeps the first, and both use it.
    plat::Query insert = server.query(QStringLiteral(
        "INSERT INTO reg_key (salt, opslimit, memlimit) VALUES (?1, ?2, ?3) ON CONFLICT DO NOTHING"));
    if (insert.ok()) {
        insert.bind(1, key.salt);
        insert.bindInt64(2, key.opsLimit);
        insert.bindInt64(3, key.memLimit);
    }
    if (!run(insert)) throw storeFailure(server, failure);
}

// Makes a different salt on each call, with the same limits that addKeyIfMissing writes into a
// file.
KeyParams newKey()
{
    KeyParams key;
    key.salt.resize(crypto_pwhash_SALTBYTES);
    randombytes_buf(key.salt.data(), size_t(key.salt.size()));
    key.opsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
    key.memLimit = qint64(crypto_pwhash_MEMLIMIT_INTERACTIVE);
    return key;
}

} // namespace

// Returns an empty string when all is ready, or a text for the administrator when only the path
// log is missing. A missing reg, reg_key or field is thrown, since the register cannot be used
// without them.
QString ensureOnServer(plat::Connection& server)
{
    initSodium();
    requireServerTables(server);
    QString pathLogProblem;
    const std::optional<QString> pathTable = server.findTable(QString::fromLatin1(PathTableName));
    if (!pathTable) throw storeFailure(server, QStringLiteral("Не удалось прочитать журнал учащихся"));
    if (pathTable->isEmpty())
        pathLogProblem =
            QStringLiteral("В базе журнала учащихся (%1) нет таблицы reg_path (путь учащегося: ответы по "
                           "кадрам): база подготовлена прежней версией. Результаты сохраняются, но ответы "
                           "в журнал не записываются. Администратору: запустите ещё раз "
                           "scripts/setup-server.sh --register с теми же --database и --role, таблица "
                           "добавится, записи останутся.")
                .arg(server.location());
    plat::Query count = server.query(QStringLiteral("SELECT count(*) FROM reg_key"));
    if (!count.ok() || !count.next())
        throw storeFailure(server, QStringLiteral("Не удалось прочитать ключ журнала учащихся"));
    // The count is taken without a lock, so two PCs may both see zero; insertKey settles that.
    if (count.int64(0) == 0)
        insertKey(server, newKey(), QStringLiteral("Не удалось записать ключ журнала учащихся"));
    return pathLogProblem;
}

// Reports a failure by returning false and leaves it to the caller to carry on. studentRow is the
// row id in reg, the value that the path log's trigger compares, not the student's number.
bool logAnswer(plat::Connection& connection, qint64 studentRow, const QVariant& frame, const QString& answer,
               bool right, const QString& answeredAt)
{
    // Null for a connection that is not a SQLite file; the changes to the waiting time are then
    // skipped.
    sqlite3* file = connection.sqliteHandle();
    // A tenth of a second is enough for another copy's store to end; longer and the
    // student would feel it.
    if (file) sqlite3_busy_timeout(file, 100);
    // Runs on each way out, including the early returns below, so the short wait does not stay on
    // a connection that other statements share.
    const auto restore = qScopeGuard([file] {
        if (file) sqlite3_busy_timeout(file, plat::StoreBusyTimeoutMs);
    });
    plat::Query insert =
        connection.query(QStringLiteral("INSERT INTO reg_path (student, frame, answer, correct, answered_at) "
                                        "VALUES (?1, ?2, ?3, ?4, ?5)"));
    if (!insert.ok()) return false;
    insert.bindInt64(1, studentRow);
    insert.bind(2, frame);
    insert.bind(3, answer);
    insert.bindInt64(4, right ? 1 : 0);
    insert.bind(5, answeredAt);
    if (!run(insert)) return false;
    connection.noteOwnWrite(QString::fromLatin1(PathTableName));
    return true;
}

namespace {

// The answers of the copied students, in the order given, inside the caller's transaction.
// A file without the path log has none to copy; an answer of a student no longer in reg
// has no one to belong to and stays behind.
void copyPaths(plat::Connection& file, plat::Connection& server, const QHash<qint64, qint64>& newRowIds,
               const QString& where)
{
    const std::optional<QString> table = file.findTable(QString::fromLatin1(PathTableName));
    if (!table || table->isEmpty()) return;
    plat::Query answers = file.query(
        QStringLiteral("SELECT student, frame, answer, correct, answered_at FROM reg_path ORDER BY rowid"));
    if (!answers.ok()) throw storeFailure(file, QStringLiteral("Не удалось прочитать путь учащихся"));
    while (answers.next()) {
        // If the student with row id 7 in the file became row 3 on the server, answers marked 7
        // are inserted with 3. An id missing from the map belongs to no copied student.
        const auto to = newRowIds.constFind(answers.int64(0));
        if (to == newRowIds.cend()) continue;
        plat::Query insert =
            server.query(QStringLiteral("INSERT INTO reg_path (student, frame, answer, correct, answered_at) "
                                        "VALUES (?1, ?2, ?3, ?4, ?5)"));
        if (insert.ok()) {
            insert.bindInt64(1, *to);
            // Values 1 to 4 are frame, answer, correct and answered_at; they go to parameters 2 to
            // 5, as ?1 is the new student id.
            for (int i = 1; i < 5; ++i)
                insert.bind(i + 1, answers.value(i));
        }
        if (!run(insert))
            throw plat::Error(
                QStringLiteral("Не удалось скопировать путь учащихся журнала %1 в журнал учащихся "
                               "(%2, таблица reg_path): %3. Ничего не скопировано.")
                    .arg(where, server.location(), server.reason()));
    }
    // The loop ends on a read error just as it does at the last row. Without this check a partly
    // read log would be committed as complete.
    if (answers.failed()) throw storeFailure(file, QStringLiteral("Не удалось прочитать путь учащихся"));
}

} // namespace

// Returns the number of rows copied from reg. Everything written to the server is one transaction,
// so it receives the key, the students and their answers together or nothing at all.
int copyToServer(const QString& path, plat::Connection& server)
{
    const QString where = QFileInfo(path).absoluteFilePath();
    // Checked before ensure, which creates a missing file: a mistyped path would otherwise leave a
    // new empty register there and copy zero rows.
    if (!QFileInfo(where).isFile())
        throw plat::Error(QStringLiteral("Не найден журнал учащихся %1.").arg(where));
    // Clear code words of an old register are hashed (with the dated copy) before they
    // travel: the server never sees a code word.
    ensure(where);
    requireServerTables(server);
    // ensure has closed its own connection by now, and the copying needs no write access to the
    // file.
    plat::SqliteConnection file(openRegister(where, SQLITE_OPEN_READONLY), where);
    const KeyParams key = readKey(file);

    const QStringList fields = allFields();
    QStringList names;
    QStringList marks;
    // Names and marks grow together, so field i is bound to parameter i + 1: the seven fields give
    // ?1 to ?7.
    for (int i = 0; i < fields.size(); ++i) {
        names << quoted(fields[i]);
        marks << QStringLiteral("?%1").arg(i + 1);
    }
    // The rowid comes after the fields, at index 7, and is not copied; it serves as the key of
    // newRowIds.
    plat::Query rows = file.query(
        QStringLiteral("SELECT %1, rowid FROM reg ORDER BY rowid").arg(names.join(QLatin1String(", "))));
    if (!rows.ok()) throw storeFailure(file, QStringLiteral("Не удалось прочитать журнал учащихся"));

    // reg_key is locked as well because its row is replaced below. The check for an empty register
    // comes after the lock, so no student can be added between the check and the copying.
    beginHolding(server, QStringLiteral("reg, reg_key"));
    int copied = 0;
    try {
        plat::Query count = server.query(QStringLiteral("SELECT count(*) FROM reg"));
        if (!count.ok() || !count.next())
            throw storeFailure(server, QStringLiteral("Не удалось прочитать журнал учащихся"));
        if (const qint64 present = count.int64(0); present > 0)
            throw plat::Error(
                QStringLiteral("Журнал учащихся (%1) уже не пуст (записей: %2): журнал из файла "
                               "копируется только в пустой. Ничего не скопировано.")
                    .arg(server.location())
                    .arg(present));
        // The server may have a key already, made by ensureOnServer. insertKey would keep that one
        // and drop the file's, so it has to go first; with reg empty, no student's hash depends on
        // it.
        plat::Query dropKey = server.query(QStringLiteral("DELETE FROM reg_key"));
        if (!run(dropKey)) throw storeFailure(server, QStringLiteral("Не удалось записать ключ журнала"));
        // The file's salt goes with its hashes: without it no code word would match.
        insertKey(server, key, QStringLiteral("Не удалось записать ключ журнала"));
        const QString insertSql = QStringLiteral("INSERT INTO reg (%1) VALUES (%2)")
                                      .arg(names.join(QLatin1String(", ")), marks.join(QLatin1String(", "))) +
                                  server.returningRowId(server.rowIdColumn(QString::fromLatin1(TableName)));
        // The server numbers the rows anew: each student's answers follow the new number.
        QHash<qint64, qint64> newRowIds;
        while (rows.next()) {
            plat::Query insert = server.query(insertSql);
            if (insert.ok()) {
                for (int i = 0; i < fields.size(); ++i)
                    insert.bind(i + 1, rows.value(i));
            }
            if (!run(insert))
                throw plat::Error(
                    QStringLiteral("Не удалось скопировать запись %2 журнала %3 (№ %4, «%5») в "
                                   "журнал учащихся (%1): %6. Ничего не скопировано.")
                        .arg(server.location())
                        .arg(copied + 1)
                        .arg(where, rows.value(0).toString(), rows.value(1).toString(), server.reason()));
            // The new row id can be read because the INSERT asked for it through returningRowId
            // and run has finished the statement.
            newRowIds.insert(rows.int64(int(fields.size())), insert.insertedRowId());
            ++copied;
        }
        if (rows.failed()) throw storeFailure(file, QStringLiteral("Не удалось прочитать журнал учащихся"));
        // Comes after all the students, since it needs their new row ids, and before the commit,
        // so that a failure here takes the students back too.
        copyPaths(file, server, newRowIds, where);
        if (!server.commit())
            throw storeFailure(server, QStringLiteral("Не удалось сохранить журнал учащихся"));
    } catch (...) {
        server.rollback();
        throw;
    }
    return copied;
}

// The same word gives the same text as long as reg_key is unchanged, which is what makes comparing
// stored words possible. The key must exist already; ensure or ensureOnServer makes it.
QString hashCodeWord(plat::Connection& connection, const QString& codeWord)
{
    initSodium();
    const KeyParams key = readKey(connection);
    const QByteArray word = codeWord.toUtf8();
    unsigned char hash[32];
    // The salt and limits come from the register, not from the library's current constants, so the
    // result matches hashes made earlier.
    if (crypto_pwhash(hash, sizeof hash, word.constData(), word.size(),
                      reinterpret_cast<const unsigned char*>(key.salt.constData()), key.opsLimit,
                      size_t(key.memLimit), crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw plat::Error(QStringLiteral("Недостаточно памяти для проверки кодового слова."));
    // The 32 bytes become 44 characters of Base64, 53 with the prefix. hashClearWords recognises
    // finished hashes by this prefix, so the two must change together.
    return QStringLiteral("argon2id:") +
           QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(hash), sizeof hash).toBase64());
}

// For callers that have only the file's path. It opens the register for reading, so a missing file
// is an error and is not created.
QString hashCodeWord(const QString& path, const QString& codeWord)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        throw plat::Error(QStringLiteral("Не удалось открыть журнал учащихся ") +
                          QFileInfo(path).absoluteFilePath());
    }
    // Takes over the handle, so this function has no close of its own after a successful open,
    // even when the hashing throws.
    plat::SqliteConnection connection(db, QFileInfo(path).absoluteFilePath());
    return hashCodeWord(connection, codeWord);
}

} // namespace registerstore
