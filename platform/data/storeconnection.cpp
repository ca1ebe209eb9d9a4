#include "data/storeconnection.h"

#include <QFile>
#include <QFileInfo>

#include <linux/magic.h>
#include <sqlite3.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace plat {

namespace {

// Types linux/magic.h does not name.
constexpr unsigned long ZfsMagic = 0x2fc12fc1;
constexpr unsigned long JfsMagic = 0x3153464a;

bool isLocalType(unsigned long type)
{
    switch (type) {
    case EXT4_SUPER_MAGIC: // ext2, ext3 and ext4 share it
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case F2FS_SUPER_MAGIC:
    case REISERFS_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case RAMFS_MAGIC:
    // A container's root: its layers are folders of the host's own disks.
    case OVERLAYFS_SUPER_MAGIC:
    case ZfsMagic:
    case JfsMagic:
        return true;
    default:
        return false;
    }
}

bool exec(sqlite3* db, const char* sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// A journal mode is changed by writing the file's header, and WAL adds two files beside
// it: a connection that may not write, or a folder closed for writing, keeps the mode.
bool canChangeMode(sqlite3* db)
{
    if (sqlite3_db_readonly(db, "main") != 0) return false;
    const char* file = sqlite3_db_filename(db, "main");
    if (!file || !*file) return false;
    const QString folder = QFileInfo(QFile::decodeName(file)).absolutePath();
    return ::access(QFile::encodeName(folder).constData(), W_OK) == 0;
}

// Changing the mode needs the file to itself for a moment. Another program using it now
// is never waited for: the file is used in the mode it has, and the switch is tried again
// at the next store, open or close.
void setMode(sqlite3* db, const char* pragma)
{
    sqlite3_busy_timeout(db, 0);
    exec(db, pragma);
    sqlite3_busy_timeout(db, StoreBusyTimeoutMs);
}

FileSystemCheck& programCheck()
{
    static FileSystemCheck check;
    return check;
}

} // namespace

void setFileSystemCheck(FileSystemCheck check)
{
    programCheck() = std::move(check);
}

bool isLocalFileSystem(const QString& path)
{
    const QFileInfo info(path);
    const QString probe = info.exists() ? info.absoluteFilePath() : info.absolutePath();
    struct statfs fs
    {
    };
    if (::statfs(QFile::encodeName(probe).constData(), &fs) != 0) return false;
    return isLocalType(static_cast<unsigned long>(fs.f_type));
}

JournalMode journalMode(sqlite3* db)
{
    if (!db) return JournalMode::Unknown;
    // A connection learns that another one changed the file's mode only when it next reads
    // the file: a read of the header first, so the answer holds for the file as it is.
    if (!exec(db, "PRAGMA schema_version")) return JournalMode::Unknown;
    sqlite3_stmt* stmt = nullptr;
    JournalMode mode = JournalMode::Unknown;
    if (sqlite3_prepare_v2(db, "PRAGMA main.journal_mode", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
        const QByteArray name =
            QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))).toLower();
        mode = name == "wal" ? JournalMode::WriteAhead : JournalMode::Rollback;
    }
    sqlite3_finalize(stmt);
    return mode;
}

bool prepareStoreConnection(sqlite3* db, const QString& path)
{
    const FileSystemCheck& check = programCheck();
    return prepareStoreConnection(db, path, check ? check : FileSystemCheck(isLocalFileSystem));
}

bool prepareStoreConnection(sqlite3* db, const QString& path, const FileSystemCheck& isLocal)
{
    if (!db) return false;
    sqlite3_busy_timeout(db, StoreBusyTimeoutMs);
    // Stores must survive a power cut. Set here rather than left to how the library was
    // built: NORMAL syncs a WAL file only at checkpoints, and a cut would take the last stores.
    exec(db, "PRAGMA synchronous = FULL");
    const JournalMode mode = journalMode(db);
    if (mode == JournalMode::Unknown || !canChangeMode(db)) return false;
    if (isLocal(path)) return true;
    if (mode == JournalMode::WriteAhead) setMode(db, "PRAGMA journal_mode = DELETE");
    return false;
}

bool enterWriteAhead(sqlite3* db)
{
    if (journalMode(db) == JournalMode::WriteAhead) return true;
    setMode(db, "PRAGMA journal_mode = WAL");
    return journalMode(db) == JournalMode::WriteAhead;
}

void closeStoreConnection(sqlite3* db)
{
    if (!db) return;
    // Only the last connection gets the file to itself; for any other this fails at once.
    const bool inWal = journalMode(db) == JournalMode::WriteAhead && canChangeMode(db);
    if (inWal) setMode(db, "PRAGMA journal_mode = DELETE");
    const bool setBack = !inWal || journalMode(db) != JournalMode::WriteAhead;
    const QByteArray file = sqlite3_db_filename(db, "main");
    sqlite3_close_v2(db);
    if (setBack) return;
    // Two programs closing at one moment each find the other still there. SQLite removes
    // the -wal file when the last connection closes: without it nobody has the file open,
    // and it is set back from a connection of our own.
    if (QFile::exists(QFile::decodeName(file) + QStringLiteral("-wal"))) return;
    sqlite3* alone = nullptr;
    if (sqlite3_open_v2(file.constData(), &alone, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
        journalMode(alone) == JournalMode::WriteAhead)
        setMode(alone, "PRAGMA journal_mode = DELETE");
    sqlite3_close_v2(alone);
}

} // namespace plat
