#pragma once

#include <QString>

struct sqlite3;

namespace plat {

// Why the last call on db failed, in the words a person at the window understands:
// a Russian phrase for the failures people can act on (locked, read-only, not a
// database, damaged, disk full), with SQLite's own message in brackets; any other
// failure is SQLite's message alone. Callers put it after the file's full path.
QString sqliteReason(sqlite3* db);

} // namespace plat
