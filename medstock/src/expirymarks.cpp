/*
 * Keeps one ExpiryRule in step with the day and the stored number of warning days, and turns its
 * marks into colours and words. Callers ask rule(), which rebuilds the cached rule when either has
 * changed. Both setters emit changed() after the new value is in place, so a listener that asks
 * again gets the new rule.
 */
#include "expirymarks.h"

// The invalid date differs from any real day, so the first call of rule() builds the rule and this
// one is not used for marking.
ExpiryMarks::ExpiryMarks(QObject* parent) : QObject(parent), m_rule(QDate(), ExpiryRule::DefaultWarningDays)
{
}

int ExpiryMarks::warningDays() const
{
    // Below zero means not read yet; stored values are 0 or more, so the settings are read once
    // here.
    if (m_warningDays < 0) m_warningDays = ExpiryRule::storedWarningDays();
    return m_warningDays;
}

const ExpiryRule& ExpiryMarks::rule() const
{
    const QDate today = m_fixedToday.isValid() ? m_fixedToday : QDate::currentDate();
    if (today != m_rule.today() || warningDays() != m_rule.warningDays())
        m_rule = ExpiryRule(today, warningDays());
    return m_rule;
}

void ExpiryMarks::setWarningDays(int days)
{
    ExpiryRule::storeWarningDays(days);
    // Read back rather than copied from days, because storing clamps: 5000 is kept as 3650, and
    // that is the number in force.
    m_warningDays = ExpiryRule::storedWarningDays();
    Q_EMIT changed();
}

void ExpiryMarks::setToday(const QDate& day)
{
    m_fixedToday = day;
    Q_EMIT changed();
}

QColor ExpiryMarks::background(ExpiryRule::Mark mark)
{
    switch (mark) {
    case ExpiryRule::Mark::Expired:
        return QColor(0xf6, 0xb8, 0xb8); // light red: black text on it keeps a contrast above 10:1
    case ExpiryRule::Mark::Expiring:
        return QColor(0xff, 0xdf, 0x9e); // light amber
    case ExpiryRule::Mark::None:
        break;
    }
    return {};
}

QColor ExpiryMarks::strip(ExpiryRule::Mark mark)
{
    switch (mark) {
    case ExpiryRule::Mark::Expired:
        return QColor(0xc6, 0x28, 0x28);
    case ExpiryRule::Mark::Expiring:
        return QColor(0xf0, 0x9a, 0x00);
    case ExpiryRule::Mark::None:
        break;
    }
    return {};
}

QString ExpiryMarks::describe(ExpiryRule::Mark mark)
{
    switch (mark) {
    case ExpiryRule::Mark::Expired:
        return QStringLiteral("Срок годности истёк");
    case ExpiryRule::Mark::Expiring:
        return QStringLiteral("Срок годности скоро истекает");
    case ExpiryRule::Mark::None:
        break;
    }
    return {};
}

QString ExpiryMarks::filterWords(const QVariant& bound)
{
    // The bound is the day after the last one included, hence the step back: 2027-04-03 is worded
    // as 02.04.2027.
    const QDate after = QDate::fromString(bound.toString(), Qt::ISODate);
    if (!after.isValid()) return QStringLiteral(" — выборка: просроченные и истекающие");
    return QStringLiteral(" — выборка: просроченные и истекающие до %1 включительно")
        .arg(after.addDays(-1).toString(QStringLiteral("dd.MM.yyyy")));
}
