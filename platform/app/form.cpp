#include "app/form.h"

#include "app/guard.h"

#include <QCloseEvent>
#include <QPointer>

namespace plat {

namespace {
QPointer<Form>& lastActive()
{
    static QPointer<Form> form;
    return form;
}
} // namespace

Form::Form(QWidget* parent) : QWidget(parent, Qt::Window)
{
}

Form* Form::activeForm() { return lastActive(); }

void Form::resetActiveForm() { lastActive() = nullptr; }

void Form::showActive()
{
    show();
    raise();
    activateWindow();
    if (lastActive() != this) {
        lastActive() = this;
        guarded([this] { onActivated(); });
    }
}

bool Form::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate) {
        // Only a change of form counts: coming back from another program, or from a
        // message box over this form, leaves the last active form as it was.
        if (lastActive() != this) {
            lastActive() = this;
            guarded([this] { onActivated(); });
        }
    }
    return QWidget::event(e);
}

void Form::closeEvent(QCloseEvent* e)
{
    bool accept = true;
    guarded([&] { accept = onCloseRequested(); });
    if (accept)
        e->accept();
    else
        e->ignore();
}

} // namespace plat
