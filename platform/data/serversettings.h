#pragma once

// The course folder's file that names the server keeping its store, for a class whose
// PCs share one register. Lines `key = value` with libpq's names (host, port, dbname,
// user, ...), `#` comments and blank lines, in UTF-8:
//
//     # the school's server
//     host = 192.168.0.10
//     dbname = courseware
//     user = class7
//
// The password is never kept in the folder (every student could read it): each PC keeps
// it in ~/.pgpass, or in the file the PGPASSFILE variable names.

#include <QString>

#include <optional>

namespace plat {

inline constexpr const char* ServerSettingsFile = "server.conf";

// The libpq connection string FOLDER/server.conf gives; nullopt when there is no such
// file. Throws plat::Error naming the file's full path (and the line) when it cannot be
// used: an unknown key, a line that is not `key = value`, a password, no database.
std::optional<QString> readServerSettings(const QString& folder);

// Throws plat::Error when a connection string (from the command line) holds a password.
void refusePassword(const QString& connectionString);

} // namespace plat
