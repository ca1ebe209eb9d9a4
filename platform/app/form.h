#pragma once

#include <QWidget>

namespace plat {

// A program window: created once at start-up by its program's owner object, hidden,
// living for the whole run. onActivated runs when the window becomes the
// program's active window coming from another of the program's windows (or at its
// first showing), not when the person comes back from another program and not when a
// message box closes. onCloseRequested runs when the window is asked to close.
class Form : public QWidget
{
    Q_OBJECT
public:
    explicit Form(QWidget* parent = nullptr);

    // Shows the form and makes it the active form at once, running onActivated when it
    // was not the active form already. Windows that hand over to another window use this,
    // so the presentation does not depend on when the desktop delivers its activation.
    void showActive();

    // The form that was active last, among the program's forms (message boxes do not count).
    static Form* activeForm();
    // Forget the active form, as at program start (tests build several runs in one process).
    static void resetActiveForm();

protected:
    virtual void onActivated() {}
    // Return false to refuse closing; the default lets the window hide.
    virtual bool onCloseRequested() { return true; }

    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
};

} // namespace plat
