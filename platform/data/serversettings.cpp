// Until the driver's reader of server.conf is merged: "key = value" lines as a libpq
// connection string.
#include "data/serversettings.h"

#include <QDir>
#include <QFile>
#include <QStringList>

namespace plat {

std::optional<QString> readServerSettings(const QString& folder)
{
    QFile file(QDir(folder).filePath(QStringLiteral("server.conf")));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    QStringList parts;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QString text = QString::fromUtf8(line).trimmed();
        if (text.isEmpty() || text.startsWith(QLatin1Char('#'))) continue;
        const int eq = int(text.indexOf(QLatin1Char('=')));
        parts << text.left(eq).trimmed() + QLatin1Char('=') + text.mid(eq + 1).trimmed();
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace plat
