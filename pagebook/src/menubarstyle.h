#pragma once

#include <QPalette>
#include <QProxyStyle>

// The contrast of two colours as the ratio of their relative luminances (1 to 21); text
// below about 4.5 against its background is hard to read.
double contrastRatio(const QColor& a, const QColor& b);
// Of two text colours, the one that reads better on the background.
QColor readableOn(const QColor& background, const QColor& preferred, const QColor& other);
// The palette with a highlighted text colour that reads on its highlight: white on the
// default light blue highlight is too faint for a pointed-at menu item.
QPalette readableMenuPalette(QPalette palette);

// Draws a menu bar item's picture beside its caption, its caption in a colour that reads
// on its panel whether the item is pointed at, open or neither. The widget styles draw only the
// picture when an item has one, and the book's top-level items have both.
class MenuBarStyle : public QProxyStyle
{
    Q_OBJECT
public:
    explicit MenuBarStyle(QObject* parent = nullptr);

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget = nullptr) const override;
};
