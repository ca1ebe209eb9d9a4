#include "files/paths.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace plat {

QString programFolder()
{
    static const QString folder = QDir::currentPath();
    return folder;
}

namespace {

QString joined(const QString& base, const QString& name)
{
    if (base.isEmpty()) return name;
    return base.endsWith(QLatin1Char('/')) ? base + name : base + QLatin1Char('/') + name;
}

// The entry of `folder` whose name equals `name` up to letter case, or an empty string.
// Entries are looked at in sorted order, so when a folder holds several such names
// (possible here, never on the systems the courses were written on) the choice is
// always the same one.
QString caseInsensitiveEntry(const QString& folder, const QString& name)
{
    const QString wanted = name.toCaseFolded();
    const QStringList entries =
        QDir(folder.isEmpty() ? QStringLiteral(".") : folder)
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& entry : entries) {
        if (entry.toCaseFolded() == wanted) return entry;
    }
    return {};
}

} // namespace

QStringList partsWithin(const QString& path, QChar separator)
{
    QStringList parts;
    for (const QString& part : path.split(separator, Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".")) continue;
        if (part == QLatin1String("..")) {
            if (!parts.isEmpty()) parts.removeLast();
            continue;
        }
        parts << part;
    }
    return parts;
}

QString storedPath(const QString& folder, const QString& storedName)
{
    QString name = storedName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // A course file names what lies in its folder, and must not lead the program to files
    // beside or above it.
    const QStringList parts = partsWithin(name, QLatin1Char('/'));

    QString plain = folder;
    for (const QString& part : parts)
        plain = joined(plain, part);

    // Each component is matched in the folder the previous ones led to, so "Sub\Pic.JPG"
    // finds sub/pic.jpg whichever of the two differs in case.
    QString found = folder;
    for (const QString& part : parts) {
        const QString exact = joined(found, part);
        if (QFileInfo::exists(exact)) {
            found = exact;
            continue;
        }
        const QString entry = caseInsensitiveEntry(found, part);
        if (entry.isEmpty()) return plain;
        found = joined(found, entry);
    }
    return found;
}

QStringList splitCommandLine(const QString& commandLine)
{
    QStringList result;
    QString current;
    bool inToken = false; // so that "" on its own still yields an empty argument
    bool quoted = false;
    for (qsizetype i = 0; i < commandLine.size(); ++i) {
        const QChar c = commandLine.at(i);
        if (c == QLatin1Char('"')) {
            inToken = true;
            if (quoted && i + 1 < commandLine.size() && commandLine.at(i + 1) == QLatin1Char('"')) {
                current += c;
                ++i;
            } else {
                quoted = !quoted;
            }
        } else if (c.isSpace() && !quoted) {
            if (inToken) result << current;
            current.clear();
            inToken = false;
        } else {
            // Backslashes are ordinary characters: command lines in course data hold
            // Windows-style paths.
            current += c;
            inToken = true;
        }
    }
    if (inToken) result << current;
    return result;
}

bool startProcess(const QString& program, const QStringList& arguments, const QString& workingFolder)
{
    if (program.isEmpty()) return false;
    return QProcess::startDetached(program, arguments, workingFolder);
}

} // namespace plat
