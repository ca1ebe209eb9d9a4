/*
 * Spreads a list of actions over a stack of menu bars according to the width available. m_items
 * holds the actions in order, and rowLengths turns a width into the number of items for each row.
 * heightForWidth uses that answer to tell the layout how tall the widget will be, and reflow uses
 * it to fill the rows, so both agree. Measuring goes through the shared style and the first row,
 * which therefore has to exist at all times.
 */
#include "menurows.h"

#include "menubarstyle.h"

#include <QAction>
#include <QMenuBar>
#include <QResizeEvent>
#include <QStyleOptionMenuItem>
#include <QVBoxLayout>

namespace {
// Room a row keeps free: the measured widths of items are the style's own, but a row
// that fits to the pixel would still show the overflow button on some styles.
constexpr int Slack = 16;
} // namespace

MenuRows::MenuRows(QWidget* parent)
    : QWidget(parent), m_layout(new QVBoxLayout(this)), m_style(new MenuBarStyle(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Needs m_layout and m_style already set, and must come before any measuring, since that reads
    // m_rows.first().
    newRow();
}

QMenuBar* MenuRows::newRow()
{
    auto* row = new QMenuBar(this);
    row->setObjectName(QStringLiteral("menuRow%1").arg(m_rows.size() + 1));
    row->setNativeMenuBar(false);
    row->setStyle(m_style);
    m_layout->addWidget(row);
    m_rows << row;
    return row;
}

void MenuRows::addItem(QAction* item)
{
    // Laid out on one row until the widget has its width; resizeEvent wraps them then.
    m_items << item;
    m_rows.first()->addAction(item);
    // rowLengths never returns an empty list, so an emptied record makes the next reflow
    // redistribute the items.
    m_lengths.clear();
    updateGeometry();
}

QList<QMenuBar*> MenuRows::rows() const
{
    return m_rows;
}

// Rebuilds the option a menu bar would hand to the style. The content size is the picture's alone,
// because MenuBarStyle adds the caption itself for an item with a picture.
int MenuRows::itemWidth(QAction* item) const
{
    const QMenuBar* row = m_rows.first();
    QStyleOptionMenuItem option;
    option.initFrom(row);
    option.menuRect = row->rect();
    option.menuItemType = QStyleOptionMenuItem::Normal;
    option.checkType = QStyleOptionMenuItem::NotCheckable;
    option.text = item->text();
    option.icon = item->icon();
    option.fontMetrics = row->fontMetrics();
    const int extent = m_style->pixelMetric(QStyle::PM_SmallIconSize, &option, row);
    const QSize content(extent, extent);
    const int spacing = m_style->pixelMetric(QStyle::PM_MenuBarItemSpacing, nullptr, row);
    return m_style->sizeFromContents(QStyle::CT_MenuBarItem, &option, content, row).width() + spacing;
}

int MenuRows::rowHeight() const
{
    return m_rows.first()->sizeHint().height();
}

QList<int> MenuRows::rowLengths(int width) const
{
    const int margins = 2 * (m_style->pixelMetric(QStyle::PM_MenuBarHMargin, nullptr, m_rows.first()) +
                             m_style->pixelMetric(QStyle::PM_MenuBarPanelWidth, nullptr, m_rows.first()));
    const int room = width - margins - Slack;
    QList<int> lengths;
    int used = 0;
    int count = 0;
    for (QAction* item : m_items) {
        const int w = itemWidth(item);
        // With room for 784 pixels, three items of 300 give rows of 2 and 1. The count test lets
        // an item wider than the room have a row to itself instead of leaving an empty row before
        // it.
        if (count > 0 && used + w > room) {
            lengths << count;
            used = 0;
            count = 0;
        }
        used += w;
        ++count;
    }
    // Without items the result is a single row of 0, so the height is still that of one row.
    if (count > 0 || lengths.isEmpty()) lengths << count;
    return lengths;
}

QSize MenuRows::sizeHint() const
{
    int all = 0;
    for (QAction* item : m_items)
        all += itemWidth(item);
    const int width = all + Slack + 8;
    return {width, heightForWidth(width)};
}

QSize MenuRows::minimumSizeHint() const
{
    // No minimum width, so the window can be narrowed and the items wrap.
    return {0, rowHeight()};
}

int MenuRows::heightForWidth(int width) const
{
    return int(rowLengths(width).size()) * rowHeight();
}

void MenuRows::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    reflow(event->size().width());
}

void MenuRows::reflow(int width)
{
    const QList<int> lengths = rowLengths(width);
    // Also ends the cycle in which updateGeometry below leads to another resize at the same width.
    if (lengths == m_lengths) return;
    m_lengths = lengths;
    while (m_rows.size() < lengths.size())
        newRow();
    while (m_rows.size() > lengths.size() && m_rows.size() > 1)
        delete m_rows.takeLast();
    // Removed, not cleared: clearing would delete the actions a row owns, and the items
    // belong to the window.
    for (QMenuBar* row : m_rows) {
        for (QAction* action : row->actions())
            row->removeAction(action);
    }
    // Runs on across the rows; the lengths add up to the number of items, so it stays within
    // m_items.
    int next = 0;
    for (qsizetype r = 0; r < m_rows.size(); ++r) {
        const int count = r < lengths.size() ? lengths.at(r) : 0;
        for (int i = 0; i < count; ++i)
            m_rows.at(r)->addAction(m_items.at(next++));
        m_rows.at(r)->setAccessibleName(accessibleName());
    }
    // The number of rows may have changed, and with it the height the parent layout must give.
    updateGeometry();
}
