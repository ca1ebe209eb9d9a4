#include "menubarstyle.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOptionMenuItem>

namespace {
constexpr int Gap = 5; // between picture and caption
}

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
    // The item's panel (highlighted when pointed at or open) without picture or caption...
    QStyleOptionMenuItem panel = *item;
    panel.icon = QIcon();
    panel.text.clear();
    QProxyStyle::drawControl(element, &panel, painter, widget);

    // ...then the picture at the left and the caption after it.
    const bool enabled = item->state & State_Enabled;
    const bool selected = enabled && (item->state & State_Selected);
    const int extent = pixelMetric(PM_SmallIconSize, option, widget);
    const QRect content = item->rect.adjusted(6, 0, -6, 0);
    const QRect iconRect(content.left(), content.center().y() - extent / 2 + 1, extent, extent);
    item->icon.paint(painter, iconRect, Qt::AlignCenter, enabled ? QIcon::Normal : QIcon::Disabled);
    const QRect textRect = content.adjusted(extent + Gap, 0, 0, 0);
    int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic | Qt::TextSingleLine;
    if (!proxy()->styleHint(SH_UnderlineShortcut, item, widget)) flags |= Qt::TextHideMnemonic;
    drawItemText(painter, textRect, flags, item->palette, enabled, item->text,
                 selected ? QPalette::HighlightedText : QPalette::ButtonText);
}

QSize MenuBarStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                     const QWidget* widget) const
{
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (type != CT_MenuBarItem || !item || item->icon.isNull())
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    // The menu bar measured the picture alone; the caption needs its room as well.
    const int extent = pixelMetric(PM_SmallIconSize, option, widget);
    const QSize text = item->fontMetrics.size(Qt::TextShowMnemonic | Qt::TextSingleLine, item->text);
    const QSize content(extent + Gap + text.width() + 4, qMax(extent, text.height()));
    return QProxyStyle::sizeFromContents(type, option, content, widget);
}
