/*
 * Paints the list of medicines page by page with QPainter. Every measure comes from the height of
 * the list's font on the device painted on, so the page count, the print run and a single painted
 * page work out the same rows when given the same device and area. Printing counts the pages,
 * opens the painter, then paints each page into one shared area and reports it. A page is painted
 * from its number alone, so pages can be painted in any order.
 */
#include "medicinelistprint.h"

#include "expirymarks.h"
#include "shownmedicines.h"

#include "app/error.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>

#include <algorithm>

namespace {

struct PageLayout
{
    QRect area;   // the printable area, in the printer's pixels
    int line = 0; // the height of one line of the list
    int top = 0;  // where the rows begin, below the heading and the titles
    int foot = 0; // the height kept for the page number
    int rows = 1; // rows per page
};

QFont listFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(8.5);
    return font;
}

// Takes the font's height on this device, so the pixels follow its resolution. A font height of 20
// gives lines of 30, rows from 120 and a foot of 45; an area 1000 high then holds 835 / 30 = 27
// rows.
PageLayout layoutOn(QPaintDevice* device, const QRect& area)
{
    PageLayout layout;
    layout.area = area;
    const QFontMetrics metrics(listFont(), device);
    layout.line = metrics.height() * 3 / 2;
    // Title line, the list's words, a gap, the column titles.
    layout.top = layout.line * 4;
    layout.foot = layout.line * 3 / 2;
    // At least one row even on a tiny area, as the page counts divide by this.
    layout.rows = std::max(1, (layout.area.height() - layout.top - layout.foot) / layout.line);
    return layout;
}

} // namespace

// The list is held by reference and must outlive this object; the rule, the words and the day are
// copied.
MedicineListPrint::MedicineListPrint(const ShownMedicines& medicines, const ExpiryRule& rule,
                                     const QString& shown, const QDate& printedOn)
    : m_medicines(medicines), m_rule(rule), m_shown(shown), m_printedOn(printedOn)
{
}

QString MedicineListPrint::printedOnText(const QDate& day)
{
    return QStringLiteral("Напечатано %1").arg(day.toString(QStringLiteral("dd.MM.yyyy")));
}

int MedicineListPrint::rowsPerPage(QPrinter* printer) const
{
    return layoutOn(printer, printArea(printer)).rows;
}

int MedicineListPrint::pageCount(QPrinter* printer) const
{
    const int rows = rowsPerPage(printer);
    // Rounds up: 101 medicines at 50 a page take 150 / 50 = 3 pages. An empty list still takes
    // one, with headings and no rows.
    return std::max(1, (m_medicines.count() + rows - 1) / rows);
}

void MedicineListPrint::print(QPrinter* printer,
                              const std::function<bool(int page, int pages)>& progress) const
{
    const int pages = pageCount(printer);
    QPainter painter;
    if (!painter.begin(printer))
        throw plat::Error(
            QStringLiteral("Не удалось начать печать на принтере «%1»%2.")
                .arg(printer->printerName().isEmpty() ? QStringLiteral("—") : printer->printerName(),
                     printer->outputFileName().isEmpty()
                         ? QString()
                         : QStringLiteral(" (в файл %1)").arg(printer->outputFileName())));
    const QRect area = printArea(printer);
    for (int page = 0; page < pages; ++page) {
        // Beginning to paint has already opened the first page, so a new one is asked for only
        // before the later ones.
        if (page > 0 && !printer->newPage())
            throw plat::Error(
                QStringLiteral("Печать прервана на странице %1 из %2.").arg(page + 1).arg(pages));
        paintPage(painter, area, page);
        // Stopping here still ends the painter below, so the pages already painted remain in the
        // job.
        if (progress && !progress(page + 1, pages)) break;
    }
    painter.end();
}

QRect MedicineListPrint::printArea(QPrinter* printer)
{
    QRect area = printer->pageLayout().paintRectPixels(printer->resolution());
    // The painter's origin is the corner of the printable area, not of the paper, so the margins
    // must not be added again.
    area.moveTopLeft(QPoint(0, 0));
    return area;
}

void MedicineListPrint::paintPage(QPainter& painter, const QRect& area, int page) const
{
    const PageLayout layout = layoutOn(painter.device(), area);
    const int total = m_medicines.count();
    const int pages = std::max(1, (total + layout.rows - 1) / layout.rows);

    // The columns in the grid's proportions, across the page's width.
    const QVector<int> widths = m_medicines.widths();
    int sum = 0;
    for (int w : widths)
        sum += w;
    QVector<int> left{0};
    // Each entry is a column's left edge, the last one the right end: widths 150 and 50 on 1000
    // pixels give 0, 750, 1000.
    for (int w : widths)
        left << left.constLast() + int(qint64(w) * area.width() / std::max(1, sum));

    const QFont font = listFont();
    QFont bold = font;
    bold.setBold(true);
    QFont title = bold;
    title.setPointSizeF(font.pointSizeF() * 1.4);
    const int pad = layout.line / 4;
    // Measures with the painter's current font, so set the font before calling. Texts beyond the
    // last column are left out.
    const auto cells = [&](int y, const QStringList& texts) {
        const QFontMetrics metrics(painter.font(), painter.device());
        for (int c = 0; c < texts.size() && c + 1 < left.size(); ++c) {
            const QRect cell(left[c] + pad, y, left[c + 1] - left[c] - 2 * pad, layout.line);
            painter.drawText(cell, Qt::AlignLeft | Qt::AlignVCenter,
                             metrics.elidedText(texts[c], Qt::ElideRight, cell.width()));
        }
    };
    const QPen thin(QColor(0x80, 0x80, 0x80), 0);

    painter.setPen(Qt::black);
    painter.setFont(title);
    painter.drawText(QRect(0, 0, area.width(), layout.line), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Аптека — список лекарств"));
    painter.setFont(font);
    painter.drawText(QRect(0, 0, area.width(), layout.line), Qt::AlignRight | Qt::AlignVCenter,
                     printedOnText(m_printedOn));
    painter.drawText(QRect(0, layout.line, area.width(), layout.line), Qt::AlignLeft | Qt::AlignVCenter,
                     m_shown);
    const int titlesTop = layout.line * 3;
    painter.fillRect(QRect(0, titlesTop, area.width(), layout.line), QColor(0xe6, 0xe6, 0xe6));
    painter.setFont(bold);
    cells(titlesTop, m_medicines.titles());
    painter.setFont(font);

    const int first = page * layout.rows;
    // The last page may be short: of 120 medicines at 50 a page, page 2 takes rows 100 to 119.
    const int last = std::min(total, first + layout.rows);
    for (int i = first; i < last; ++i) {
        const int y = layout.top + (i - first) * layout.line;
        const QColor shade = ExpiryMarks::background(m_rule.markOf(m_medicines.expiry(i)));
        // Filled before the row's text, which it would otherwise cover; an invalid colour means no
        // shade.
        if (shade.isValid()) painter.fillRect(QRect(0, y, area.width(), layout.line), shade);
        painter.setPen(Qt::black);
        cells(y, m_medicines.row(i));
        painter.setPen(thin);
        painter.drawLine(0, y + layout.line, area.width(), y + layout.line);
    }
    // Drawn after the rows, since a shaded first row starts at the lower line and would paint over
    // it.
    painter.setPen(thin);
    painter.drawLine(0, titlesTop, area.width(), titlesTop);
    painter.drawLine(0, layout.top, area.width(), layout.top);
    painter.setPen(Qt::black);
    painter.drawText(QRect(0, area.height() - layout.line, area.width(), layout.line),
                     Qt::AlignRight | Qt::AlignVCenter,
                     QStringLiteral("Страница %1 из %2").arg(page + 1).arg(pages));
}
