/*
 * Refuses every server connection by throwing an Error, yet still reads a folder's server.conf
 * into one line of space-separated key=value pairs.
 */
#include "app/error.h"
#include "data/connection.h"
#include "data/serversettings.h"

#include <QDir>
#include <QFile>
namespace plat {
std::unique_ptr<Connection> connectToServer(const QString& s)
{
    throw Error(QStringLiteral("нет драйвера ") + s);
}
QString describeServer(const QString& s)
{
    return s;
}
std::optional<QString> readServerSettings(const QString& folder)
{
    QFile file(QDir(folder).filePath(QStringLiteral("server.conf")));
    // A file that cannot be opened gives nullopt; one with only blank lines and # comments gives
    // an empty string instead.
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    QStringList parts;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QString text = QString::fromUtf8(line).trimmed();
        if (text.isEmpty() || text.startsWith('#')) continue;
        const int eq = text.indexOf('=');
        // Only the first '=' splits, so "a = b=c" becomes "a=b=c".
        parts << text.left(eq).trimmed() + '=' + text.mid(eq + 1).trimmed();
    }
    return parts.join(' ');
}
} // namespace plat
