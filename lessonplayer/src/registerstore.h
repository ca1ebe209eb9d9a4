#pragma once

#include <QByteArray>
#include <QString>

struct sqlite3;

// The register of students, reg.db: table reg (Nom, Fio, Gruppa, Rejting, Page, Word,
// ocenka) with index fio1 on Fio, which gives the rows' order.
//
// Code words are secrets: Word holds a one-way hash, never the word. The hash is
// libsodium's password hash (Argon2id) with one salt kept per register in the table
// reg_key, so signing in hashes the typed word once and finds the row by equality.
namespace registerstore {

inline constexpr const char* FileName = "reg.db";
inline constexpr const char* TableName = "reg";

// Creates the register with its schema when the file is missing, and the key table when
// an existing register lacks it. Throws plat::Error naming the path when the file cannot
// be created or is not an SQLite database.
void ensure(const QString& path);

// The stored form of a code word in this register (needs the key table).
QString hashCodeWord(sqlite3* db, const QString& codeWord);

// The same for a register file, opened for the call (the demo and tests use it).
QString hashCodeWord(const QString& path, const QString& codeWord);

} // namespace registerstore
