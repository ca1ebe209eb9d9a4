#pragma once

#include <QFont>
#include <QList>
#include <QPointF>
#include <QRawFont>
#include <QString>
#include <QStyledItemDelegate>

class QPainter;
class QRect;

namespace plat {

// Draws short one-line texts in alphabetic scripts into grid cells. Their glyphs are
// looked up straight in the font and placed by their advances, which costs a fraction of
// the full text layout the style (or QPainter::drawText) makes per cell; a screenful of
// cells after every command made that layout the slowest part of most commands. Text the
// font cannot show this way (a missing glyph, a script that needs shaping) is drawn the
// ordinary way. A text wider than its area is cut with an ellipsis.
class CellTextPainter
{
public:
    // Draws text on one line, vertically centred in area, at its left or right edge as
    // horizontal says, in the painter's pen.
    void draw(QPainter* painter, const QRect& area, Qt::Alignment horizontal, const QFont& font,
              const QString& text);

private:
    void prepare(const QFont& font);
    static bool needsShaping(const QString& text);
    bool placeGlyphs(const QString& text);
    static void drawOrdinary(QPainter* painter, const QRect& area, Qt::Alignment horizontal,
                             const QFont& font, const QString& text);

    bool m_prepared = false;
    QFont m_font;
    QRawFont m_raw;
    bool m_direct = false;
    qreal m_ascent = 0;
    qreal m_descent = 0;
    quint32 m_ellipsisGlyph = 0;
    qreal m_ellipsisAdvance = 0;
    // Scratch space of the cell being drawn, kept to spare an allocation per cell.
    QList<quint32> m_glyphs;
    QList<QPointF> m_advances;
    QList<QPointF> m_positions;
    QList<qreal> m_right; // where each glyph ends
};

// A grid cell: the style draws the cell (background, selection, focus), the text is one
// line, cut with an ellipsis, drawn by a CellTextPainter.
class GridCellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    mutable CellTextPainter m_text;
};

// A cell of a column of dates stored as ISO text ('2008-04-20', with or without a time),
// shown in displayFormat. A value that is no date (written by another tool) is shown as
// it stands.
class IsoDateCellDelegate : public GridCellDelegate
{
public:
    IsoDateCellDelegate(const QString& displayFormat, QObject* parent = nullptr);
    QString displayText(const QVariant& value, const QLocale& locale) const override;

private:
    QString m_format;
};

} // namespace plat
