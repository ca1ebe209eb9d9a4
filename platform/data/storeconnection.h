#pragma once

#include <QString>

#include <functional>

struct sqlite3;

namespace plat {

// How a store's file keeps its changes until they reach it, as SQLite calls the modes.
enum class JournalMode {
    Rollback,   // the old pages in a journal beside the file (delete, truncate, persist...)
    WriteAhead, // the new pages in <file>-wal, shared through <file>-shm (WAL)
    Unknown,    // the connection cannot tell: no database, unreadable
};

// Whether the file (or, when it does not exist yet, its folder) lies on a file system of
// this computer's own: a disk or a memory disk. Network shares (NFS, SMB/CIFS), user-space
// file systems (FUSE) and any type not known here are not.
bool isLocalFileSystem(const QString& path);

using FileSystemCheck = std::function<bool(const QString& path)>;
// Replaces the check stores use to tell a local file system, for the whole program (tests
// stand in a network share with it); an empty check restores isLocalFileSystem.
void setFileSystemCheck(FileSystemCheck check);

// A lock held by another program is waited for this long before a store fails with a
// clear message instead of hanging the window.
inline constexpr int StoreBusyTimeoutMs = 2000;

// Sets up a freshly opened connection to a store (a register, a frame table) at path:
// the busy timeout, and every commit synced to the disk (synchronous FULL), in either
// journal mode.
//
// Returns whether the file is to be written ahead (WAL) once this connection stores into
// it (enterWriteAhead): in WAL a reader never holds up a writer, nor a writer readers, so
// two programs storing into one register wait for each other far less. WAL's shared index
// is memory mapped by every connection, which works only among programs of one computer:
// a file on any other file system keeps the rollback journal, and one left in WAL there
// (copied from a local disk while open, say) is set back to it here. A file the connection
// cannot write, or whose folder cannot take the -wal and -shm files, keeps its mode and
// gives false. Nothing here fails: a file that cannot be switched is used as it is, and
// one that is no database is reported by the caller's first read.
bool prepareStoreConnection(sqlite3* db, const QString& path);
// The same with the file system told by isLocal instead of the program's check.
bool prepareStoreConnection(sqlite3* db, const QString& path, const FileSystemCheck& isLocal);

// Puts the file into WAL before a write transaction of a connection for which
// prepareStoreConnection gave true; does nothing when it is in WAL already. Only stores
// switch it, so a file that is only read is never written to. The switch needs the file
// to itself for a moment: while another program is reading it, this store goes through
// the rollback journal and the next one tries again. Returns whether the file is in WAL
// now: then it stays so while this connection is open (leaving WAL needs the file to
// itself), and later stores need not ask again.
bool enterWriteAhead(sqlite3* db);

// The journal mode the file is in now, as the connection reads it.
JournalMode journalMode(sqlite3* db);

// Closes a store's connection. The last connection to a file in WAL sets it back to the
// rollback journal first, so the file at rest is as every SQLite tool and version reads
// it, and opens for reading from a read-only folder or disc too (a file left in WAL there
// cannot be read without its -shm). Connections of other programs still open keep the
// file in WAL; the last of them sets it back. db may be null.
void closeStoreConnection(sqlite3* db);

} // namespace plat
