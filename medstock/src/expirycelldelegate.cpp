#include "expirycelldelegate.h"

#include "expirymarks.h"
#include "medicinestore.h"

#include "app/error.h"
#include "data/dataset.h"
#include "data/datasetmodel.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

ExpiryCellDelegate::ExpiryCellDelegate(const ExpiryMarks* marks, const QString& dateFormat, QObject* parent)
    : plat::GridCellDelegate(parent), m_marks(marks), m_dateFormat(dateFormat)
{
}

QString ExpiryCellDelegate::displayText(const QVariant& value, const QLocale& locale) const
{
    if (!m_dateFormat.isEmpty()) {
        const QDate date = QDate::fromString(value.toString().left(10), Qt::ISODate);
        if (date.isValid()) return date.toString(m_dateFormat);
    }
    return plat::GridCellDelegate::displayText(value, locale);
}

ExpiryRule::Mark ExpiryCellDelegate::markOf(const QModelIndex& index, const ExpiryRule& rule)
{
    const auto* model = qobject_cast<const plat::DatasetModel*>(index.model());
    if (!model || !model->dataset() || !model->dataset()->isOpen()) return ExpiryRule::Mark::None;
    try {
        // The row's own expiry date, from the rows the grid has read for its screen.
        return rule.markOf(
            model->dataset()->valueAt(model->datasetRow(index.row()), medstore::medicine::Expiry));
    } catch (const plat::Error&) {
        // Painting never fails: a row another copy deleted has no mark.
        return ExpiryRule::Mark::None;
    }
}

void ExpiryCellDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    plat::GridCellDelegate::initStyleOption(option, index);
    const ExpiryRule::Mark mark = markOf(index, m_marks->rule());
    if (mark == ExpiryRule::Mark::None) return;
    // Dark text on the light colour (paint() lays it) whatever the desktop's palette; the
    // selected line keeps the selection's own colours.
    option->palette.setColor(QPalette::Text, Qt::black);
}

void ExpiryCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const
{
    const ExpiryRule::Mark mark = markOf(index, m_marks->rule());
    const bool selected = option.state & QStyle::State_Selected;
    // The colour is laid here rather than given to the style as the cell's background, so
    // a marked cell is drawn as cheaply as a plain one (the style's item drawing doubled
    // the time of a screenful of marked rows).
    if (mark != ExpiryRule::Mark::None && !selected)
        painter->fillRect(option.rect, ExpiryMarks::background(mark));
    plat::GridCellDelegate::paint(painter, option, index);
    if (!selected || mark == ExpiryRule::Mark::None) return;
    // The selection covers the row's colour; a strip along its foot still tells the mark.
    const QRect& cell = option.rect;
    painter->fillRect(QRect(cell.left(), cell.bottom() - 2, cell.width(), 3), ExpiryMarks::strip(mark));
}

bool ExpiryCellDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                   const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (event && event->type() == QEvent::ToolTip) {
        const ExpiryRule::Mark mark = markOf(index, m_marks->rule());
        if (mark != ExpiryRule::Mark::None) {
            QToolTip::showText(event->globalPos(), ExpiryMarks::describe(mark), view);
            return true;
        }
    }
    return plat::GridCellDelegate::helpEvent(event, view, option, index);
}
