#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace plat {
class Connection;
}

// The register of students, reg.db: table reg (Nom, Fio, Gruppa, Rejting, Page, Word,
// ocenka) with index fio1 on Fio, which gives the rows' order.
//
// Code words are secrets: Word holds a one-way hash, never the word. The hash is
// libsodium's password hash (Argon2id) with one salt kept per register in the table
// reg_key, so signing in hashes the typed word once and finds the row by equality.
namespace registerstore {

inline constexpr const char* FileName = "reg.db";
inline constexpr const char* TableName = "reg";
// The path log: one row per answer a signed-in student gave, in the register's file or
// database, so the teacher sees what each student did, not only the sums.
inline constexpr const char* PathTableName = "reg_path";

// The fields of a student's row.
namespace field {
inline constexpr const char* Number = "Nom"; // 1 is the teacher
inline constexpr const char* Name = "Fio";
inline constexpr const char* Class = "Gruppa";
inline constexpr const char* Rating = "Rejting";
inline constexpr const char* Page = "Page";     // the frame the student resumes at
inline constexpr const char* CodeWord = "Word"; // its hash
inline constexpr const char* Grade = "ocenka";
} // namespace field

// The fields of a path log row.
namespace pathfield {
inline constexpr const char* Student = "student";        // the student's row key in reg
inline constexpr const char* Frame = "frame";            // the answered frame's N
inline constexpr const char* Answer = "answer";          // what was typed, chosen or clicked
inline constexpr const char* Right = "correct";          // 1 right, 0 wrong
inline constexpr const char* AnsweredAt = "answered_at"; // local time, ISO 8601 with offset
} // namespace pathfield

// Every field of a student's row, in the table's order, and the column type a new
// register gives it (a new student's rating, page and grade start at 0); empty for a name
// that is no field of the register, in any letter case.
QStringList allFields();
QString fieldType(const QString& name);

// What ensure() did beyond creating: a register from before hashing (code words in the
// clear, no key table) is copied aside and its code words replaced by their hashes.
struct EnsureReport
{
    QString backupPath; // the copy of the clear-text file, empty when none was made
    int hashedWords = 0;
    // Why the path log could not be added to a register made before it (a read-only file,
    // a register held by another program); empty when it is there. The register still
    // works: only the answers are not logged.
    QString pathLogProblem;
    bool converted() const { return !backupPath.isEmpty(); }
};

// Creates the register with its schema when the file is missing, the key table and the
// path log when an existing register lacks them; an existing register's clear code words are hashed after
// a dated copy of the file is kept beside it. Throws plat::Error naming the path when the
// file cannot be created, copied or changed, or is not an SQLite database; the register
// is then left as it was.
EnsureReport ensure(const QString& path);

// Hashes the clear code words of a register that is not in use yet (the SQLite copy made
// from a register of another kind, before it takes the register's place): gives it the
// key table and replaces its words by their hashes, in one transaction, with no copy kept
// beside it (the caller keeps the original). Returns how many words were hashed. Throws
// plat::Error naming the path when the file cannot be changed.
int hashClearCopy(const QString& path);

// What the teacher is told after a conversion: the register's code words are hashes now,
// and where the copy with the words in the clear is.
QString conversionNotice(const QString& path, const EnsureReport& report);

enum class TeacherResult { Stored, WordTaken };

// The register on a server (the course folder's server.conf names it): the set-up script
// made its tables. Checks that reg and reg_key are there with every field, and gives the
// register its key when it has none yet (the first PC to use it makes it, once however many
// start at the same time). Throws plat::Error naming the server when a table or field is
// missing or the server refuses. Returns what to tell the teacher about the path log when
// its table is missing (a database set up before it: the set-up script run again adds
// it), empty otherwise; results are stored either way.
QString ensureOnServer(plat::Connection& server);

// Adds one row to the path log, in a statement of its own. Returns false when the store
// refused it (the connection's reason() says why): the caller goes on without it. On a
// file it waits a moment at most for another program's write, never the register's full
// lock wait: a lesson must not stall on its log.
bool logAnswer(plat::Connection& connection, qint64 studentRow, const QVariant& frame, const QString& answer,
               bool right, const QString& answeredAt);

// Copies the register file at path (code words hashed first, as ensure() does, with its
// salt) into the empty register on the server, in one transaction: all rows or none, each
// student's path log with the student. Returns how many students were copied. Throws plat::Error when the
// file is missing or unreadable, the server's register already holds rows, or the server refuses a row (named
// by its number and name).
int copyToServer(const QString& path, plat::Connection& server);

// Makes or replaces the teacher's row (Nom 1; the first by name when there are several):
// its name and code word, the rest kept; a new row starts with rating, page and grade 0.
// Refuses a code word another row already has: signing in takes the first row with it, so
// one of the two would sign in as the other. Needs the key table (ensure). Throws
// plat::Error naming the path when the register cannot be opened or written.
TeacherResult storeTeacher(const QString& path, const QString& name, const QString& codeWord);
// The same in the register the connection is open on (a file's or a server's).
TeacherResult storeTeacher(plat::Connection& connection, const QString& name, const QString& codeWord);

// Gives the new student's row (by its row key) a number no other row has, should another
// PC have given its new student the same number meanwhile (a class signing in at once on
// one register): the next after the largest. Returns the row's number now. Throws
// plat::Error naming the register when it cannot be read or written.
qint64 settleNewStudentNumber(plat::Connection& connection, qint64 rowId);

// The stored form of a code word in the register the connection is open on (needs the key
// table).
QString hashCodeWord(plat::Connection& connection, const QString& codeWord);

// The same for a register file, opened for the call (the demo and tests use it).
QString hashCodeWord(const QString& path, const QString& codeWord);

} // namespace registerstore
