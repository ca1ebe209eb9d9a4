#pragma once

#include <QMessageBox>
#include <QString>
#include <functional>

class QWidget;

namespace plat {

// One modal message box request. Every box the programs show goes through showMessage,
// so tests can answer boxes without a person (setMessageHook) and the text of each box
// is checked where it is made.
struct MessageRequest
{
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::Information;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    // The button Enter presses; NoButton lets the box choose.
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

using MessageHook = std::function<QMessageBox::StandardButton(const MessageRequest&)>;

// Installs a hook that answers boxes instead of showing them; an empty hook restores
// real boxes. Tests use it; the programs never do.
void setMessageHook(MessageHook hook);

// Shows a modal box (a nested event loop, so timers go on ticking) and returns the button.
QMessageBox::StandardButton showMessage(QWidget* parent, const MessageRequest& request);

// The platform-style error box: caption is the application title, critical icon, OK.
void reportError(const QString& message);

// The application title: the text the desktop shows for the program (task bar).
void setApplicationTitle(const QString& title);
QString applicationTitle();

} // namespace plat
