#pragma once

#include "expiryrule.h"

#include "data/gridcellpainter.h"

class ExpiryMarks;

// A cell of the medicine grid, in the colour of its row's expiry mark. Only the rows
// painted are looked at: the grid of a million medicines reads its screenful, and so does
// this. With a date format the cell's value is an ISO date shown in it, as
// plat::IsoDateCellDelegate shows one.
class ExpiryCellDelegate : public plat::GridCellDelegate
{
public:
    ExpiryCellDelegate(const ExpiryMarks* marks, const QString& dateFormat, QObject* parent = nullptr);

    QString displayText(const QVariant& value, const QLocale& locale) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // The mark of the medicine a grid cell shows.
    static ExpiryRule::Mark markOf(const QModelIndex& index, const ExpiryRule& rule);

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    const ExpiryMarks* m_marks;
    QString m_dateFormat;
};
