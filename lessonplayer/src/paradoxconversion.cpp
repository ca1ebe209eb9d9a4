/*
 * Takes a lesson folder's two stores from Paradox to SQLite, either at program start or from the
 * command line. Both entry points go through convertFolder, which tries each store in turn and
 * sorts the outcomes into done and failed texts. A conversion looks at the file, takes a lock,
 * looks again, reads the whole table into memory, writes a temporary database and only then swaps
 * files on disk. That order is what keeps the folder usable: a failure before the swap costs no
 * more than the temporary file, and the swap has its own undo. Failures travel as plat::Error with
 * text meant for the teacher.
 */
#include "paradoxconversion.h"

#include "frametable.h"
#include "paradoxtable.h"
#include "registerstore.h"

#include "app/error.h"
#include "app/messages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QWidget>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include <sqlite3.h>

namespace paradoxconversion {

namespace {

struct StoreInfo
{
    const char* fileName;
    const char* tableName;
    QString title; // how the teacher knows it
};

StoreInfo infoOf(Store store)
{
    if (store == Store::Frames)
        return {frametable::FileName, frametable::TableName, QStringLiteral("Таблица кадров")};
    return {registerstore::FileName, registerstore::TableName, QStringLiteral("Журнал учащихся")};
}

QStringList expectedFields(Store store)
{
    return store == Store::Frames ? frametable::allFields() : registerstore::allFields();
}

// An empty result means the program does not know the field; writeTable then keeps the type
// derived from the Paradox column.
QString expectedType(Store store, const QString& name)
{
    return store == Store::Frames ? frametable::fieldType(name) : registerstore::fieldType(name);
}

// Makes a name usable as an SQL identifier whatever characters it holds: a field named a"b becomes
// "a""b". Paradox field names may contain spaces, so column names must pass through here.
QString quoted(const QString& name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) +
           QLatin1Char('"');
}

// The store's file in the folder: its own spelling first, then any letter case, as a
// folder copied from Windows may have it (WOPR1.DB).
QString findTable(const QString& folder, const char* fileName)
{
    const QDir dir(folder);
    const QString name = QString::fromLatin1(fileName);
    if (QFileInfo(dir.filePath(name)).isFile()) return dir.filePath(name);
    // Sorting by name makes the choice repeatable when several spellings lie side by side.
    for (const QFileInfo& f : dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name)) {
        if (f.fileName().compare(name, Qt::CaseInsensitive) == 0) return f.absoluteFilePath();
    }
    // An empty path tells the caller that the folder has no such store.
    return QString();
}

// Owns one SQLite connection and turns failed calls into plat::Error. Closing it with a
// transaction still open rolls that transaction back, so an exception in writeTable needs no
// explicit ROLLBACK.
class Database
{
public:
    Database(const QString& path, const QString& where) : m_where(where)
    {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
            fail(QStringLiteral("не удалось создать файл"));
    }
    ~Database() { sqlite3_close(m_db); }
    // A copy would close the same connection twice.
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    void exec(const QString& sql)
    {
        if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            fail(QString());
    }
    sqlite3* get() const { return m_db; }
    // Reads the connection's latest error, so call it before anything else runs on that
    // connection.
    [[noreturn]] void fail(const QString& what) const
    {
        const QString reason = QString::fromUtf8(sqlite3_errmsg(m_db));
        // Both values go into one arg call, so a percent sign in the path is not taken for a
        // placeholder.
        throw plat::Error(
            QStringLiteral("Не удалось записать базу SQLite %1: %2")
                .arg(m_where, what.isEmpty() ? reason : what + QStringLiteral(" (") + reason + ')'));
    }

private:
    sqlite3* m_db = nullptr;
    QString m_where;
};

// The SQLite table with the Paradox table's fields, in its order and spelling, each of the
// type the program reads it as (a Paradox number in a whole-number field is stored as a
// whole number), plus any field the program needs that the old table lacked (blank).
void writeTable(const QString& path, Store store, const paradoxtable::Table& table)
{
    const StoreInfo info = infoOf(store);
    Database db(path, QFileInfo(path).absoluteFilePath());
    QStringList columns;
    QStringList names;
    for (const paradoxtable::Column& c : table.columns) {
        const QString type = expectedType(store, c.name);
        // The program's type wins over the Paradox one. The values are still bound as they were
        // read; SQLite's column affinity does the converting: 5.0 bound to an INTEGER column is
        // stored as 5, while 5.5 stays a real number.
        columns << quoted(c.name) + QLatin1Char(' ') + (type.isEmpty() ? c.sqlType : type);
        // Only the old table's fields go into this list, in the order of the row values. Fields
        // added below stay out of it, so the INSERT does not mention them and they become NULL.
        names << c.name;
    }
    for (const QString& name : expectedFields(store)) {
        // SQLite ignores letter case in column names, so adding a field that differs only in case
        // would make CREATE TABLE fail.
        if (!names.contains(name, Qt::CaseInsensitive))
            columns << quoted(name) + QLatin1Char(' ') + expectedType(store, name);
    }
    // One transaction for the table and its rows: committing each INSERT by itself would be far
    // slower.
    db.exec(QStringLiteral("BEGIN"));
    db.exec(QStringLiteral("CREATE TABLE %1 (%2)")
                .arg(QLatin1String(info.tableName), columns.join(QLatin1String(", "))));
    if (store == Store::Register) {
        // The index uses the old table's spelling of the field if it has one, otherwise the
        // program's own.
        QString nameField = QString::fromLatin1(registerstore::field::Name);
        for (const QString& n : names) {
            if (n.compare(nameField, Qt::CaseInsensitive) == 0) nameField = n;
        }
        db.exec(QStringLiteral("CREATE INDEX fio1 ON %1 (%2)")
                    .arg(QLatin1String(info.tableName), quoted(nameField)));
    }
    // Marks and names are built from the same list, so the n-th question mark belongs to the n-th
    // column. Three fields give VALUES (?, ?, ?).
    QStringList marks;
    QStringList quotedNames;
    for (const QString& n : names) {
        marks << QStringLiteral("?");
        quotedNames << quoted(n);
    }
    const QByteArray insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                  .arg(QLatin1String(info.tableName), quotedNames.join(QLatin1String(", ")),
                                       marks.join(QLatin1String(", ")))
                                  .toUtf8();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db.get(), insert.constData(), -1, &st, nullptr) != SQLITE_OK) db.fail(QString());
    for (const QVariantList& row : table.rows) {
        // A statement that has been stepped must be reset before it can be bound again. Bindings
        // survive the reset, but paradoxtable::read gives each row a value for every column, so
        // nothing is carried over from the row before.
        sqlite3_reset(st);
        for (int i = 0; i < row.size(); ++i) {
            const QVariant& v = row[i];
            // SQLite counts parameters from 1: row[0] goes to parameter 1.
            const int at = i + 1;
            // Blank Paradox fields arrive as empty variants and must stay NULL, not turn into 0 or
            // an empty text.
            if (v.isNull()) {
                sqlite3_bind_null(st, at);
            } else if (v.typeId() == QMetaType::LongLong) {
                sqlite3_bind_int64(st, at, v.toLongLong());
            } else if (v.typeId() == QMetaType::Double) {
                sqlite3_bind_double(st, at, v.toDouble());
            } else if (v.typeId() == QMetaType::QByteArray) {
                const QByteArray bytes = v.toByteArray();
                // SQLITE_TRANSIENT makes SQLite take its own copy; the byte array is gone before
                // sqlite3_step runs. The text below needs the same.
                sqlite3_bind_blob(st, at, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
            } else {
                const QByteArray text = v.toString().toUtf8();
                sqlite3_bind_text(st, at, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            }
        }
        if (sqlite3_step(st) != SQLITE_DONE) {
            // The statement has to go first: sqlite3_close refuses to close a connection that
            // still has one.
            sqlite3_finalize(st);
            db.fail(QString());
        }
    }
    sqlite3_finalize(st);
    db.exec(QStringLiteral("COMMIT"));
}

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Compares device and inode, so two spellings of one file count as the same. False when either
// path cannot be examined.
bool sameFile(const QString& a, const QString& b)
{
    struct stat sa
    {
    }, sb{};
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// Puts the converted file in the table's place and the original files, unchanged, into
// the originals' folder. Where the file system allows it the originals are first linked
// into that folder, then the new file replaces the table in one rename, then the old names
// go: at no moment is the store missing or an original lost. Elsewhere (a FAT stick, say)
// the originals are moved one by one and moved back when a step fails.
void replaceTable(const QString& converted, const QString& target, const QStringList& originals,
                  const QString& aside)
{
    const QDir folder = QFileInfo(target).dir();
    // The register's originals hold the code words in the clear: like the copy an SQLite
    // register leaves when its words are hashed, the folder is its owner's alone.
    const bool made = !QFileInfo::exists(aside);
    // Permissions are set only on a folder created here; one that already existed keeps its own. A
    // failed mkpath shows up in the check that follows.
    if (made && folder.mkpath(aside))
        QFile::setPermissions(aside,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (!QFileInfo(aside).isDir())
        throw plat::Error(
            QStringLiteral("Не удалось создать папку %1 для исходных файлов таблицы.").arg(aside));
    // All destinations are checked before any file is touched, so a refusal here needs no undo. It
    // also protects earlier originals, because rename would silently overwrite them.
    QStringList destinations;
    for (const QString& original : originals) {
        const QString destination = QDir(aside).filePath(QFileInfo(original).fileName());
        if (QFileInfo::exists(destination))
            throw plat::Error(
                QStringLiteral("В папке %1 уже есть файл %2: исходные файлы таблицы некуда перенести. "
                               "Уберите его оттуда и запустите программу снова.")
                    .arg(aside, QFileInfo(original).fileName()));
        destinations << destination;
    }
    const auto bytes = [](const QString& path) { return QFile::encodeName(path); };

    QStringList linked;
    bool linking = true;
    // The first refusal ends the attempt; the links made so far are listed so that exactly those
    // can be removed.
    for (int i = 0; i < originals.size() && linking; ++i) {
        if (::link(bytes(originals[i]).constData(), bytes(destinations[i]).constData()) == 0)
            linked << destinations[i];
        else
            linking = false;
    }
    if (linking) {
        if (::rename(bytes(converted).constData(), bytes(target).constData()) != 0) {
            // The unlink calls below may overwrite errno, so it is saved first.
            const int error = errno;
            for (const QString& link : linked)
                ::unlink(bytes(link).constData());
            throw plat::Error(QStringLiteral("Не удалось поставить базу SQLite на место %1: %2")
                                  .arg(target, systemReason(error)));
        }
        // When the old table already had the target's exact name, the rename has replaced it and
        // that path now leads to the new database, so it must not be unlinked. Companion files are
        // separate files and do go.
        for (const QString& original : originals) {
            // On a file system that ignores letter case WOPR1.DB is the new wopr1.db now.
            if (!sameFile(original, target)) ::unlink(bytes(original).constData());
        }
        return;
    }
    // Leftover links must go before the moves: POSIX rename does nothing, yet reports success,
    // when both names are links to the same file, and the original would stay where it was.
    for (const QString& link : linked)
        ::unlink(bytes(link).constData());

    QStringList moved;
    // The size of moved tells how far the loop got: if the third file fails, it is 2, and files 1
    // and 0 are put back in that order.
    const auto moveBack = [&] {
        for (int i = int(moved.size()) - 1; i >= 0; --i)
            ::rename(bytes(destinations[i]).constData(), bytes(originals[i]).constData());
    };
    for (int i = 0; i < originals.size(); ++i) {
        if (::rename(bytes(originals[i]).constData(), bytes(destinations[i]).constData()) != 0) {
            const int error = errno;
            moveBack();
            throw plat::Error(QStringLiteral("Не удалось перенести %1 в папку %2: %3")
                                  .arg(originals[i], aside, systemReason(error)));
        }
        moved << originals[i];
    }
    // Comes after every original has left, since it would otherwise overwrite a table standing
    // under the target name.
    if (::rename(bytes(converted).constData(), bytes(target).constData()) != 0) {
        const int error = errno;
        moveBack();
        throw plat::Error(QStringLiteral("Не удалось поставить базу SQLite на место %1: %2")
                              .arg(target, systemReason(error)));
    }
}

} // namespace

std::optional<QString> convertIfParadox(const QString& folder, Store store)
{
    const StoreInfo info = infoOf(store);
    const QString tablePath = findTable(folder, info.fileName);
    // This look comes before the lock, so a folder already on SQLite gets no lock file and need
    // not be writable.
    if (tablePath.isEmpty() || !paradoxtable::isParadoxTable(tablePath)) return std::nullopt;

    // Several computers of a class may start the lesson from one shared folder at once: one
    // converts, the others wait and then find SQLite. A lock left by a crash is taken over.
    const QDir dir(folder);
    // One lock serves both stores of the folder. It is released when this function returns or
    // throws.
    QLockFile lock(dir.filePath(QStringLiteral(".paradox-conversion.lock")));
    // Zero switches off expiry by age, so a slow conversion does not lose its lock. QLockFile
    // still recognises a lock whose process on the same computer has ended.
    lock.setStaleLockTime(0);
    // Waits up to 600,000 ms, ten minutes. LockFailedError means another holder kept the lock all
    // that time; other errors mean the lock file could not be created.
    if (!lock.tryLock(10 * 60 * 1000)) {
        throw plat::Error(
            lock.error() == QLockFile::LockFailedError
                ? QStringLiteral(
                      "Таблицу Paradox %1 уже преобразует другая копия программы, и она не закончила "
                      "за 10 минут.")
                      .arg(tablePath)
                : QStringLiteral("Таблицу Paradox %1 нельзя преобразовать: в папку %2 не удалось записать "
                                 "(нет права записи или места на диске).")
                      .arg(tablePath, dir.absolutePath()));
    }
    // Another copy may have finished during the wait. The path found earlier can then be SQLite,
    // or be gone if its spelling differed from the program's.
    if (!QFileInfo::exists(tablePath) || !paradoxtable::isParadoxTable(tablePath)) return std::nullopt;

    // Runs before anything but the lock is written, so an unreadable table leaves nothing to clean
    // up.
    const paradoxtable::Table table = paradoxtable::read(tablePath);
    // Built from the program's spelling, not the one found: WOPR1.DB is succeeded by wopr1.db.
    const QString target = QFileInfo(dir.filePath(QString::fromLatin1(info.fileName))).absoluteFilePath();
    // Lies in the same folder as the target, because a rename cannot cross file systems.
    const QString temporary = target + QStringLiteral(".converting");
    const QString aside = QFileInfo(dir.filePath(QString::fromLatin1(OriginalsFolder))).absoluteFilePath();
    // A file of that name is only ever a conversion cut short: this one starts afresh.
    QFile::remove(temporary);
    int hashed = 0;
    try {
        writeTable(temporary, store, table);
        // Hashing happens in the temporary file, so the register never stands under its final name
        // with clear code words.
        if (store == Store::Register) hashed = registerstore::hashClearCopy(temporary);
        // The table itself comes first, then companions such as .MB and .PX. The temporary file is
        // not among them, as its suffix is not a Paradox one.
        const QStringList originals = paradoxtable::tableFiles(tablePath);
        replaceTable(temporary, target, originals, aside);
        QStringList names;
        for (const QString& f : originals)
            names << QFileInfo(f).fileName();
        // Two wordings because the Russian verbs must agree in gender with the store's title.
        const QString converted =
            store == Store::Frames
                ? QStringLiteral("%1 %2 была таблицей Paradox. Она преобразована в базу SQLite")
                : QStringLiteral("%1 %2 был таблицей Paradox. Он преобразован в базу SQLite");
        const QString common =
            converted.arg(info.title, target) +
            QStringLiteral(" (строк: %1). Исходные файлы (%2) перенесены без изменений в папку %3.")
                .arg(table.rows.size())
                .arg(names.join(QLatin1String(", ")), aside);
        if (store == Store::Frames) return common;
        return common +
               QStringLiteral("\n\nКодовые слова журнала теперь хранятся в виде хешей (заменено: %1). "
                              "В исходных файлах в папке %2 они записаны открыто: когда убедитесь, что "
                              "ученики входят как прежде, храните эту папку в надёжном месте или удалите.")
                   .arg(hashed)
                   .arg(aside);
    } catch (...) {
        // writeTable has closed its connection by now, so both the database and any rollback
        // journal can be deleted.
        QFile::remove(temporary);
        QFile::remove(temporary + QStringLiteral("-journal"));
        QDir().rmdir(aside); // only when nothing went into it
        throw;
    }
}

FolderReport convertFolder(const QString& folder)
{
    FolderReport report;
    for (const Store store : {Store::Frames, Store::Register}) {
        try {
            // A store with nothing to convert adds to neither list, so two empty lists mean there
            // was no work.
            if (const std::optional<QString> done = convertIfParadox(folder, store)) report.done << *done;
        } catch (const plat::Error& e) {
            report.failed << e.message() + QStringLiteral("\nФайлы таблицы оставлены как были.");
        }
    }
    return report;
}

void convertAtStart(const QString& folder, QWidget* parent)
{
    const FolderReport report = convertFolder(folder);
    // Successes are shown before failures are thrown, so the teacher learns of a converted frame
    // table even when the register failed.
    if (!report.done.isEmpty()) {
        plat::MessageRequest box;
        box.caption = QStringLiteral("Таблицы Paradox");
        box.text = report.done.join(QLatin1String("\n\n"));
        plat::showMessage(parent, box);
        // The keys go back to the window under the box, as a window manager would give them:
        // the splash is waiting for its double click or Enter.
        if (parent && parent->isVisible()) {
            parent->raise();
            parent->activateWindow();
        }
    }
    if (!report.failed.isEmpty()) throw plat::Error(report.failed.join(QLatin1String("\n\n")));
}

std::optional<int> run(int argc, char* argv[])
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const qsizetype at = args.indexOf(QLatin1String("--convert"));
    // Without the option the caller gets no exit code and can go on to the normal start.
    if (at < 0) return std::nullopt;
    QFile out;
    QFile err;
    out.open(stdout, QIODevice::WriteOnly | QIODevice::Unbuffered);
    err.open(stderr, QIODevice::WriteOnly | QIODevice::Unbuffered);
    const auto say = [](QFile& device, const QString& text) {
        device.write((text + QLatin1Char('\n')).toUtf8());
    };
    // Exactly the option followed by a folder is accepted; "--convert" alone or "FOLDER --convert"
    // prints the usage and returns 2.
    if (args.size() != 2 || at != 0) {
        say(err, QStringLiteral("Использование: lessonplayer --convert ПАПКА_УРОКА"));
        return 2;
    }
    const QString folder = QFileInfo(args[1]).absoluteFilePath();
    if (!QFileInfo(folder).isDir()) {
        say(err, QStringLiteral("Папка урока %1 не найдена.").arg(folder));
        return 1;
    }
    const FolderReport report = convertFolder(folder);
    for (const QString& done : report.done)
        say(out, done + QLatin1Char('\n'));
    for (const QString& failed : report.failed)
        say(err, failed + QLatin1Char('\n'));
    if (report.done.isEmpty() && report.failed.isEmpty())
        say(out,
            QStringLiteral("В папке %1 нет таблиц Paradox: %2 и %3 уже в формате SQLite или их нет.")
                .arg(folder, QLatin1String(frametable::FileName), QLatin1String(registerstore::FileName)));
    // A folder without Paradox tables counts as success. If one store was converted and the other
    // failed, the code is 1.
    return report.failed.isEmpty() ? 0 : 1;
}

} // namespace paradoxconversion
