/*
 * Sorts expiry dates into expired, expiring and neither by comparing ISO texts, and keeps the
 * number of warning days in QSettings. The constructor works out both limits once as UTF-8, so
 * markOf() needs no date parsing.
 */
#include "expiryrule.h"

#include <QSettings>

#include <algorithm>

namespace {

const QString SettingsOrganisation = QStringLiteral("courseware");
const QString SettingsProgram = QStringLiteral("medstock");
const QString WarningDaysKey = QStringLiteral("expiry/warningDays");

} // namespace

// With today 2027-01-02 and 90 days the last warning day is 2027-04-02, so the limit becomes
// 2027-04-03, itself not marked.
ExpiryRule::ExpiryRule(const QDate& today, int warningDays)
    : m_today(today), m_warningDays(std::clamp(warningDays, 0, MaxWarningDays))
{
    m_todayText = m_today.toString(Qt::ISODate).toUtf8();
    m_afterWarning = m_today.addDays(m_warningDays + 1).toString(Qt::ISODate);
    m_afterWarningText = m_afterWarning.toUtf8();
}

ExpiryRule::Mark ExpiryRule::markOf(const QVariant& expiry) const
{
    if (expiry.isNull()) return Mark::None;
    const QByteArray text = expiry.toString().toUtf8();
    // The store's comparison: UTF-8 bytes (SQLite's BINARY, the server's "C" collation).
    if (text.isEmpty()) return Mark::None;
    // Expired is tested first, as an expired date lies below the second limit too.
    if (text < m_todayText) return Mark::Expired;
    if (text < m_afterWarningText) return Mark::Expiring;
    return Mark::None;
}

int ExpiryRule::storedWarningDays()
{
    bool ok = false;
    const int days =
        QSettings(SettingsOrganisation, SettingsProgram).value(WarningDaysKey, DefaultWarningDays).toInt(&ok);
    // A stored text that is no number, or a number such as 4000, gives 90 rather than the nearest
    // limit.
    return ok && days >= 0 && days <= MaxWarningDays ? days : DefaultWarningDays;
}

void ExpiryRule::storeWarningDays(int days)
{
    QSettings settings(SettingsOrganisation, SettingsProgram);
    settings.setValue(WarningDaysKey, std::clamp(days, 0, MaxWarningDays));
    // Written out at once, not when Qt next gets round to it.
    settings.sync();
}
