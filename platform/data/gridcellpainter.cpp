/*
 * Paints one-line cell text for item views by placing glyphs straight from the font, and falls
 * back to Qt's text layout where that cannot serve. The delegate has the style option filled
 * first, which is when a date column's text is reformatted, then takes the text out, lets the
 * style draw the rest and hands the text to the painter. The painter keeps the last font's metrics
 * and its glyph lists between cells, so cells must be drawn one after another.
 */
#include "data/gridcellpainter.h"

#include <QApplication>
#include <QDate>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QPainter>
#include <QStyle>

#include <algorithm>

namespace plat {

void CellTextPainter::draw(QPainter* painter, const QRect& area, Qt::Alignment horizontal, const QFont& font,
                           const QString& text)
{
    if (text.isEmpty()) return;
    // m_prepared covers the first call, when the default m_font could equal the requested font
    // although nothing has been measured yet.
    if (!m_prepared || !(font == m_font)) prepare(font);
    if (!m_direct || !placeGlyphs(text)) {
        drawOrdinary(painter, area, horizontal, font, text);
        return;
    }
    qreal width = m_right.isEmpty() ? 0 : m_right.constLast();
    if (width > area.width()) {
        // Cut before the first glyph that would leave no room for the ellipsis.
        const qreal room = area.width() - m_ellipsisAdvance;
        // With an area 50 wide, an ellipsis of 8 and glyphs ending at 10, 20, 30, 40, 50 and 60,
        // room is 42: four glyphs stay, the ellipsis starts at 40 and width becomes 48. If not
        // even the first glyph fits, the ellipsis stands alone.
        qsizetype keep = 0;
        while (keep < m_glyphs.size() && m_right.at(keep) <= room)
            ++keep;
        m_glyphs.resize(keep);
        m_positions.resize(keep);
        const qreal cut = keep == 0 ? 0 : m_right.at(keep - 1);
        m_glyphs.append(m_ellipsisGlyph);
        m_positions.append(QPointF(cut, 0));
        width = cut + m_ellipsisAdvance;
    }
    // QRect::right() is left + width - 1, hence the + 1: left 10 and width 100 put the edge at
    // 110, so a text 30 wide starts at 80.
    const qreal x = (horizontal & Qt::AlignRight) ? area.right() + 1 - width : area.left();
    const qreal baseline = area.top() + (area.height() - (m_ascent + m_descent)) / 2 + m_ascent;
    QGlyphRun run;
    run.setRawFont(m_raw);
    run.setGlyphIndexes(m_glyphs);
    run.setPositions(m_positions);
    painter->drawGlyphRun(QPointF(x, baseline), run);
}

void CellTextPainter::prepare(const QFont& font)
{
    // Set before anything can fail, so an unusable font is remembered with m_direct false and not
    // tried again for each cell.
    m_prepared = true;
    m_font = font;
    m_raw = QRawFont::fromFont(font);
    m_direct = false;
    if (!m_raw.isValid()) return;
    m_ascent = m_raw.ascent();
    m_descent = m_raw.descent();
    const QChar ellipsis(0x2026);
    int count = 1;
    if (!m_raw.glyphIndexesForChars(&ellipsis, 1, &m_ellipsisGlyph, &count) || m_ellipsisGlyph == 0) return;
    QPointF advance;
    m_raw.advancesForGlyphIndexes(&m_ellipsisGlyph, &advance, 1);
    m_ellipsisAdvance = advance.x();
    m_direct = true;
}

// Surrogates lie above 0x0590, so characters outside the basic plane count as needing layout; what
// passes is one code unit per character, as placeGlyphs assumes.
bool CellTextPainter::needsShaping(const QString& text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Latin, Greek and Cyrillic letters, digits and punctuation; combining marks,
        // controls and everything from Hebrew on go through the text layout.
        if (u >= 0x0590 && !(u >= 0x2000 && u <= 0x206F)) return true;
        if (u < 0x20 || (u >= 0x0300 && u <= 0x036F) || (u >= 0x0483 && u <= 0x0489)) return true;
    }
    return false;
}

bool CellTextPainter::placeGlyphs(const QString& text)
{
    if (needsShaping(text)) return false;
    const int length = int(text.size());
    m_glyphs.resize(length);
    int count = length;
    if (!m_raw.glyphIndexesForChars(text.constData(), length, m_glyphs.data(), &count) || count != length)
        return false;
    // Glyph 0 is the font's missing glyph; the ordinary drawing can take the character from
    // another font.
    if (std::find(m_glyphs.cbegin(), m_glyphs.cend(), 0u) != m_glyphs.cend()) return false;
    m_advances.resize(length);
    if (!m_raw.advancesForGlyphIndexes(m_glyphs.constData(), m_advances.data(), length,
                                       QRawFont::KernedAdvances))
        return false;
    m_positions.resize(length);
    m_right.resize(length);
    // Advances of 7, 5 and 6 give positions 0, 7, 12 and right ends 7, 12, 18; draw reads the last
    // end as the text's width.
    qreal x = 0;
    for (int i = 0; i < length; ++i) {
        m_positions[i] = QPointF(x, 0);
        x += m_advances.at(i).x();
        m_right[i] = x;
    }
    return true;
}

void CellTextPainter::drawOrdinary(QPainter* painter, const QRect& area, Qt::Alignment horizontal,
                                   const QFont& font, const QString& text)
{
    const QFontMetrics metrics(font);
    painter->drawText(area, int(horizontal | Qt::AlignVCenter) | Qt::TextSingleLine,
                      metrics.elidedText(text, Qt::ElideRight, area.width()));
}

void GridCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const
{
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    const QString text = cell.text;
    // Emptied so that the style does not draw the text a second time under ours.
    cell.text.clear();
    const QWidget* view = cell.widget;
    QStyle* style = view ? view->style() : QApplication::style();
    // With the text drawn below, the style draws only the cell's background, selection,
    // check box, picture and focus frame; a cell with none of them (most cells of a
    // screen) would cost the style's whole item drawing for nothing.
    const bool bare =
        !(cell.state & (QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver)) &&
        cell.backgroundBrush.style() == Qt::NoBrush &&
        !(cell.features & (QStyleOptionViewItem::Alternate | QStyleOptionViewItem::HasCheckIndicator |
                           QStyleOptionViewItem::HasDecoration));
    if (!bare) style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, view);
    const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &cell, view).adjusted(3, 0, -3, 0);
    const QPalette::ColorGroup group = !(cell.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (cell.state & QStyle::State_Active) ? QPalette::Active
                                                                             : QPalette::Inactive;
    painter->save();
    painter->setPen(cell.palette.color(
        group, (cell.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text));
    // Needed by the ordinary path, since drawText uses the painter's font, while a glyph run
    // carries its own.
    painter->setFont(cell.font);
    m_text.draw(painter, area, cell.displayAlignment & Qt::AlignHorizontal_Mask, cell.font, text);
    painter->restore();
}

IsoDateCellDelegate::IsoDateCellDelegate(const QString& displayFormat, QObject* parent)
    : GridCellDelegate(parent), m_format(displayFormat)
{
}

QString IsoDateCellDelegate::displayText(const QVariant& value, const QLocale& locale) const
{
    // The first ten characters drop a time part: '2008-04-20 13:45' is read as 2008-04-20. An
    // impossible date such as '2008-02-30' is invalid and goes to the base class unchanged.
    const QDate date = QDate::fromString(value.toString().left(10), Qt::ISODate);
    if (date.isValid()) return date.toString(m_format);
    return QStyledItemDelegate::displayText(value, locale);
}

} // namespace plat
