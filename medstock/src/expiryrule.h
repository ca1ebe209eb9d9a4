#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

// Which medicines need the pharmacist's eye: those past their expiry date (srokgodnosti)
// and those whose date falls within the warning days from today. Dates are the stored ISO
// text, compared as the store compares them (texts by their bytes), so the rows marked in
// the grid are exactly the rows the filter «Истекающие сроки» reads from the store, blank
// dates being neither; a text that is no date (written by another tool) is placed by its
// text as the store sorts it.
class ExpiryRule
{
public:
    static constexpr int DefaultWarningDays = 90;
    static constexpr int MaxWarningDays = 3650;

    enum class Mark { None, Expiring, Expired };

    ExpiryRule(const QDate& today, int warningDays);

    QDate today() const { return m_today; }
    int warningDays() const { return m_warningDays; }
    // The last day a medicine counts as expiring: today plus the warning days.
    QDate lastWarningDay() const { return m_today.addDays(m_warningDays); }

    // A medicine expired before today; expiring when its date is today or within the
    // warning days after it (the last day included).
    Mark markOf(const QVariant& expiry) const;
    // The stored value every expired or expiring medicine's date lies below: the ISO text
    // of the day after the last warning day (a date with a time on the last day is below it).
    QString filterBound() const { return m_afterWarning; }

    // The warning days the pharmacist set (QSettings "courseware"/"medstock"), or the
    // default; a stored value out of 0..MaxWarningDays reads as the default.
    static int storedWarningDays();
    static void storeWarningDays(int days);

private:
    QDate m_today;
    int m_warningDays;
    QByteArray m_todayText;
    QString m_afterWarning;
    QByteArray m_afterWarningText;
};
