#pragma once

#include "expiryrule.h"

#include <QDate>
#include <QString>

#include <functional>

class QPainter;
class QPrinter;
class QRect;
class ShownMedicines;

// The list on paper: every medicine shown, in the grid's order and columns, a page after
// another, each page headed by the register's title, the day it was printed, what the list
// shows (the status bar's words) and the column titles, and footed by its number. Expired
// and expiring medicines are shaded as in the grid.
class MedicineListPrint
{
public:
    MedicineListPrint(const ShownMedicines& medicines, const ExpiryRule& rule, const QString& shown,
                      const QDate& printedOn);

    // The pages the list takes on this printer's paper.
    int pageCount(QPrinter* printer) const;
    int rowsPerPage(QPrinter* printer) const;
    // Prints every page. progress is told each page printed and may stop the printing by
    // returning false. Throws plat::Error when the printer cannot be printed on.
    void print(QPrinter* printer, const std::function<bool(int page, int pages)>& progress = {}) const;

    // One page painted into area (the printable area, its top left at 0, 0) of the
    // painter's device, in that device's resolution.
    void paintPage(QPainter& painter, const QRect& area, int page) const;
    static QRect printArea(QPrinter* printer);

    // «Напечатано 02.01.2027».
    static QString printedOnText(const QDate& day);

private:
    const ShownMedicines& m_medicines;
    ExpiryRule m_rule;
    QString m_shown;
    QDate m_printedOn;
};
