#pragma once

#include "expiryrule.h"

#include <QColor>
#include <QObject>

// The expiry marks of the main window: the warning days in force (read from the settings
// at start, changed from «Срок годности…»), today's date, and the colours the grid and
// the printed list give expired and expiring medicines. The colours are light, so the
// black text stays easy to read, and the selected line keeps the selection's colour.
class ExpiryMarks : public QObject
{
    Q_OBJECT
public:
    explicit ExpiryMarks(QObject* parent = nullptr);

    // Today (or the fixed day) and the warning days; made again only when the day or the
    // days change, since every painted cell asks.
    const ExpiryRule& rule() const;
    int warningDays() const;
    // Stores the days in the settings and marks the rows anew.
    void setWarningDays(int days);
    // Tests fix the day; an invalid date goes back to the clock.
    void setToday(const QDate& day);

    static QColor background(ExpiryRule::Mark mark);
    // A stronger shade, for the strip the selected line keeps.
    static QColor strip(ExpiryRule::Mark mark);
    // In words, for the tip of a marked cell: «Срок годности истёк» ...
    static QString describe(ExpiryRule::Mark mark);
    // The status bar's words for the filter of the expiring medicines below bound (the
    // filter's value): « — выборка: просроченные и истекающие до 02.04.2027».
    static QString filterWords(const QVariant& bound);

Q_SIGNALS:
    void changed();

private:
    // Read from the settings when first asked: not while the main window waits to be shown.
    mutable int m_warningDays = -1;
    QDate m_fixedToday;
    mutable ExpiryRule m_rule;
};
