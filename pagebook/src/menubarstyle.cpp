/*
 * Lays out and paints menu bar items that have both a picture and a caption, and picks text
 * colours by contrast. sizeFromContents reserves the width that drawControl later fills, so the
 * two must agree on the picture's extent and the gap. Everything else goes to the base style
 * unchanged. The colour choice rests on luminance, which feeds contrastRatio, which in turn feeds
 * readableOn; readableMenuPalette applies the same choice to a whole palette.
 */
#include "menubarstyle.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOptionMenuItem>

#include <cmath>

namespace {
constexpr int Gap = 5; // between picture and caption

// Each channel is turned from its sRGB value into linear light before weighting, so black gives 0
// and white gives 1.
double luminance(const QColor& c)
{
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}
} // namespace

double contrastRatio(const QColor& a, const QColor& b)
{
    const double la = luminance(a), lb = luminance(b);
    // The lighter colour goes on top, so argument order doesn't matter. White and black give 1.05
    // / 0.05 = 21, equal colours 1.
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

QColor readableOn(const QColor& background, const QColor& preferred, const QColor& other)
{
    // A tie keeps the preferred colour. The winner is only the better of the two, with no minimum
    // contrast promised.
    return contrastRatio(preferred, background) >= contrastRatio(other, background) ? preferred : other;
}

// Passing the style's name makes a separate base instance; passing the application's style object
// itself would hand its ownership to this proxy.
MenuBarStyle::MenuBarStyle(QObject* parent) : QProxyStyle(QApplication::style()->name())
{
    setParent(parent);
}

void MenuBarStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const
{
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (element != CE_MenuBarItem || !item || item->icon.isNull()) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    const bool enabled = item->state & State_Enabled;
    const bool selected = enabled && (item->state & State_Selected);
    // The item's panel without picture or caption. Widget styles differ in whether a
    // pointed-at item gets the highlight (Fusion only marks one that is open), so the
    // panel of a pointed-at or open item is painted here, and the caption's colour always
    // belongs to the panel it is drawn on.
    QColor background = item->palette.color(QPalette::Button);
    if (selected) {
        background = item->palette.color(QPalette::Highlight);
        // The highlight leaves out one pixel row at the top and bottom, so the whole item is first
        // cleared to the window colour.
        painter->fillRect(item->rect, item->palette.color(QPalette::Window));
        painter->fillRect(item->rect.adjusted(0, 1, 0, -1), background);
    } else {
        // With picture and caption removed from the copy, the base style paints only the panel,
        // and neither appears twice.
        QStyleOptionMenuItem panel = *item;
        panel.icon = QIcon();
        panel.text.clear();
        QProxyStyle::drawControl(element, &panel, painter, widget);
        background = item->palette.color(QPalette::Window);
    }

    // ...then the picture at the left and the caption after it.
    const int extent = pixelMetric(PM_SmallIconSize, option, widget);
    const QRect content = item->rect.adjusted(6, 0, -6, 0);
    // In an item 24 pixels high at y = 0, center() rounds down to 11, so a 16 pixel picture starts
    // at 11 - 8 + 1 = 4, with 4 pixels free above and below.
    const QRect iconRect(content.left(), content.center().y() - extent / 2 + 1, extent, extent);
    item->icon.paint(painter, iconRect, Qt::AlignCenter, enabled ? QIcon::Normal : QIcon::Disabled);
    const QRect textRect = content.adjusted(extent + Gap, 0, 0, 0);
    int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic | Qt::TextSingleLine;
    // The hide flag drops the underline but still removes the ampersand from the caption.
    if (!proxy()->styleHint(SH_UnderlineShortcut, item, widget)) flags |= Qt::TextHideMnemonic;
    const QColor text =
        !enabled   ? item->palette.color(QPalette::Disabled, QPalette::ButtonText)
        : selected ? readableOn(background, item->palette.color(QPalette::HighlightedText),
                                item->palette.color(QPalette::ButtonText))
                   : readableOn(background, item->palette.color(QPalette::ButtonText),
                                item->palette.color(QPalette::WindowText));
    painter->save();
    painter->setPen(text);
    painter->drawText(textRect, flags, item->text);
    painter->restore();
}

QSize MenuBarStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                     const QWidget* widget) const
{
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (type != CT_MenuBarItem || !item || item->icon.isNull())
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    // The menu bar measured the picture alone; the caption needs its room as well.
    const int extent = pixelMetric(PM_SmallIconSize, option, widget);
    // Measured with the mnemonic flag, so the ampersand takes no width.
    const QSize text = item->fontMetrics.size(Qt::TextShowMnemonic | Qt::TextSingleLine, item->text);
    // A 16 pixel picture and an 80 pixel caption ask for 16 + 5 + 80 + 4 = 105; the base style
    // then works from that as the content size.
    const QSize content(extent + Gap + text.width() + 4, qMax(extent, text.height()));
    return QProxyStyle::sizeFromContents(type, option, content, widget);
}

QPalette readableMenuPalette(QPalette palette)
{
    // The disabled group keeps its colours as they came.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::HighlightedText,
                         readableOn(palette.color(group, QPalette::Highlight),
                                    palette.color(group, QPalette::HighlightedText),
                                    palette.color(group, QPalette::Text)));
    }
    return palette;
}
