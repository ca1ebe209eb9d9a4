#include "focushistory.h"

#include <QApplication>
#include <QWidget>

void FocusHistory::setMainWindow(QWidget* window)
{
    m_mainWindow = window;
}

void FocusHistory::noteActivated(QWidget* window)
{
    m_activations.removeAll(window);
    m_activations.removeAll(nullptr);
    m_activations.append(window);
}

void FocusHistory::handBackFocus(QWidget* leaving)
{
    // Only when the focus would otherwise be lost: the leaving window has it, or nobody
    // visible has it because a message box over the leaving window has just closed.
    QWidget* active = QApplication::activeWindow();
    if (active && active != leaving && active->isVisible()) return;
    for (qsizetype i = m_activations.size() - 1; i >= 0; --i) {
        QWidget* window = m_activations.at(i);
        if (window && window != leaving && window->isVisible()) {
            window->activateWindow();
            return;
        }
    }
    if (m_mainWindow && m_mainWindow != leaving && m_mainWindow->isVisible()) m_mainWindow->activateWindow();
}
