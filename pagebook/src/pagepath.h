#pragma once

#include <QString>

#include <functional>
#include <optional>

// Where the web view finds a page: the page's name expanded against the current
// directory, and on a connected network drive the path's universal name.
namespace pagepath {

// The universal name (\\server\share\rest) of a full path on a drive letter whose drive is
// a connected network drive; nothing for any other path.
using NetworkNameLookup = std::function<std::optional<QString>(const QString& fullPath)>;

// Replaces the lookup (tests play a network drive with it); an empty one restores the
// system's, which knows no drive letters on this platform and so always answers nothing.
void setNetworkNameLookup(NetworkNameLookup lookup);

// The full path of `name` against `currentDir`, with "." and ".." resolved. Follows the
// form of the current directory: a drive-letter or universal one ("Z:\курс",
// "\\server\share\курс") gives a Windows path with backslashes, any other an ordinary
// absolute path.
QString expand(const QString& name, const QString& currentDir);

// The address rule: the expansion, and when it begins with a drive letter and a colon,
// its universal name if `lookup` knows one. Paths without a drive letter pass unchanged.
QString resolve(const QString& name, const QString& currentDir, const NetworkNameLookup& lookup);

// The address of a page for the web view: resolve against the process's current directory
// at this moment, with the installed network-name lookup.
QString addressFor(const QString& name);

} // namespace pagepath
