#pragma once

#include <QString>

#include <optional>

namespace plat {

// The course folder's server.conf as a libpq connection string; nullopt when the folder
// has none. Throws plat::Error for a file that cannot be read or holds a password.
std::optional<QString> readServerSettings(const QString& folder);

} // namespace plat
