#include "app/error.h"
#include "data/connection.h"
namespace plat {
std::unique_ptr<Connection> connectToServer(const QString& s)
{
    throw Error(QStringLiteral("нет драйвера ") + s);
}
QString describeServer(const QString& s)
{
    return s;
}
} // namespace plat
#include "data/serversettings.h"
namespace plat {
std::optional<QString> readServerSettings(const QString&) { return std::nullopt; }
void refusePassword(const QString&) {}
}
