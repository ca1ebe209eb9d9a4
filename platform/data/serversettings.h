#pragma once
// placeholder until the driver branch lands
#include <QString>
#include <optional>
namespace plat {
inline constexpr const char* ServerSettingsFile = "server.conf";
std::optional<QString> readServerSettings(const QString& folder);
void refusePassword(const QString& connectionString);
}
