#pragma once

#include <QList>
#include <QPointer>

class QWidget;

// The order in which the program's windows became active, so that a window that closes
// while it is active can hand the focus back to the one active before it. A window manager
// would do this, but without one (a kiosk session, a virtual display) nothing takes the
// focus and F1 would find no active window to answer from.
class FocusHistory
{
public:
    // The window that takes the focus when no window active before can: the main window
    // may never have been active, since keys reach it without that.
    void setMainWindow(QWidget* window);

    void noteActivated(QWidget* window);
    // Gives the focus to the window active most recently before `leaving`, or to the main
    // window, but only when the focus would otherwise be lost.
    void handBackFocus(QWidget* leaving);

private:
    QList<QPointer<QWidget>> m_activations; // most recently active last
    QPointer<QWidget> m_mainWindow;
};
