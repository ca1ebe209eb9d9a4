#pragma once

#include <QProxyStyle>

// Draws a menu bar item's picture beside its caption. The widget styles draw only the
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
