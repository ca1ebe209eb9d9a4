/*
 * Turns a page name into the address the web view opens. addressFor takes the process's current
 * directory and the installed lookup, resolve calls expand for the full path, and only a path on a
 * drive letter is then offered to the lookup. A drive letter or a double slash at the start of
 * either the name or the directory selects the backslash rules; otherwise QDir does the work. The
 * installed lookup is the one piece of shared state.
 */
#include "pagepath.h"

#include "files/paths.h"

#include <QDir>
#include <QRegularExpression>
#include <QStringList>

namespace pagepath {

namespace {

NetworkNameLookup& installedLookup()
{
    // Starts empty, and resolve tests for that, since calling an empty std::function throws.
    static NetworkNameLookup lookup;
    return lookup;
}

bool hasDriveLetter(const QString& path)
{
    // The minimum of three characters also lets expandWindows read at(2) unchecked; a bare "Z:"
    // does not count.
    return path.size() >= 3 && path.at(1) == QLatin1Char(':') && path.at(0).toUpper() >= QLatin1Char('A') &&
           path.at(0).toUpper() <= QLatin1Char('Z');
}

// Resolves "." and ".." in a backslash path; the part before the first segment (a drive
// "Z:" or a "\\server\share" prefix) is never climbed out of.
QString collapse(const QString& root, const QString& rest)
{
    return root + QLatin1Char('\\') + plat::partsWithin(rest, QLatin1Char('\\')).join(QLatin1Char('\\'));
}

bool isUniversal(const QString& path)
{
    return path.startsWith(QLatin1String("\\\\")) || path.startsWith(QLatin1String("//"));
}

// Splits a Windows path into its root ("Z:" or "\\server\share") and the rest.
std::pair<QString, QString> rootAndRest(const QString& path)
{
    if (isUniversal(path)) {
        // "\\server\share\курс\a.mht" splits into four parts: the first two make the root
        // "\\server\share", the others the rest "курс\a.mht".
        const QStringList parts = path.mid(2).split(QLatin1Char('\\'));
        const QString root = QStringLiteral("\\\\") + parts.mid(0, 2).join(QLatin1Char('\\'));
        return {root, parts.mid(2).join(QLatin1Char('\\'))};
    }
    return {path.left(2), path.mid(2)};
}

QString expandWindows(QString name, QString currentDir)
{
    // Slashes are turned first because rootAndRest and collapse split at backslashes only.
    name.replace(QLatin1Char('/'), QLatin1Char('\\'));
    currentDir.replace(QLatin1Char('/'), QLatin1Char('\\'));
    if ((hasDriveLetter(name) && name.at(2) == QLatin1Char('\\')) || isUniversal(name)) {
        const auto [root, rest] = rootAndRest(name);
        return collapse(root, rest);
    }
    const auto [root, rest] = rootAndRest(currentDir);
    // A name with one leading backslash keeps only the current root: "\a.mht" against "Z:\курс"
    // gives "Z:\a.mht".
    if (name.startsWith(QLatin1Char('\\'))) return collapse(root, name);
    return collapse(root, rest + QLatin1Char('\\') + name);
}

} // namespace

void setNetworkNameLookup(NetworkNameLookup lookup)
{
    installedLookup() = std::move(lookup);
}

QString expand(const QString& name, const QString& currentDir)
{
    if (hasDriveLetter(currentDir) || isUniversal(currentDir) || hasDriveLetter(name) || isUniversal(name))
        return expandWindows(name, currentDir);
    return QDir::cleanPath(QDir(currentDir).absoluteFilePath(name));
}

QString resolve(const QString& name, const QString& currentDir, const NetworkNameLookup& lookup)
{
    const QString full = expand(name, currentDir);
    if (hasDriveLetter(full) && lookup) {
        if (const std::optional<QString> universal = lookup(full)) return *universal;
    }
    return full;
}

QString addressFor(const QString& name)
{
    return resolve(name, QDir::currentPath(), installedLookup());
}

} // namespace pagepath
