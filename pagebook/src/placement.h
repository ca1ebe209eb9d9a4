#pragma once

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

// Windows open centred on the screen's free area: the designed screen positions were
// chosen for 800 by 600 desktops and put windows in a corner of today's screens.
inline void placeCentred(QWidget* window)
{
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft().x() < 0 ? 0 : frame.topLeft().x(),
                 frame.topLeft().y() < 0 ? 0 : frame.topLeft().y());
}
