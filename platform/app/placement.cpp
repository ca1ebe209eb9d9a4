/*
 * Positions windows and runs a form modally. The centring functions work out a frame position and
 * keep it in the screen's free area; showModal() places a hidden window over its owner, shows it,
 * then waits in a nested event loop that HideWatcher ends on the window's Hide event.
 */
#include "app/placement.h"

#include "app/form.h"

#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeySequence>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QWidget>

#include <algorithm>

namespace plat {

namespace {

std::function<void(Form*)>& modalHook()
{
    static std::function<void(Form*)> hook;
    return hook;
}

// Ends a nested loop when the window it waits for is hidden.
class HideWatcher : public QObject
{
public:
    HideWatcher(QWidget* window, QEventLoop* loop) : m_loop(loop) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Hide) m_loop->quit();
        return false;
    }

private:
    QEventLoop* m_loop;
};

// Keeps a frame inside the room, its top left corner first when it does not fit.
QPoint keptInside(QRect frame, const QRect& room)
{
    // In a room from 0 to 1919, a 400 wide frame may start at 0 to 1519. For a 2000 wide one the
    // upper bound would be -81; max() raises it to 0, as std::clamp needs its bounds in order.
    frame.moveLeft(std::clamp(frame.left(), room.left(), std::max(room.left(), room.right() - frame.width())));
    frame.moveTop(std::clamp(frame.top(), room.top(), std::max(room.top(), room.bottom() - frame.height())));
    return frame.topLeft();
}

} // namespace

void placeCentredOnScreen(QWidget* window)
{
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect room = screen->availableGeometry();
    QRect frame(QPoint(), window->frameGeometry().size());
    frame.moveCenter(room.center());
    window->move(keptInside(frame, room));
}

void placeCentredOver(QWidget* window, const QWidget* owner)
{
    if (!owner || !owner->isVisible() || window == owner) return;
    QRect frame(QPoint(), window->frameGeometry().size());
    frame.moveCenter(owner->frameGeometry().center());
    if (const QScreen* screen = owner->screen())
        window->move(keptInside(frame, screen->availableGeometry()));
    else
        window->move(frame.topLeft());
}

void showModal(Form* window, const QWidget* owner)
{
    if (modalHook()) {
        modalHook()(window);
        return;
    }
    // Set before showing, since a change of modality has no effect on a visible window.
    window->setWindowModality(Qt::ApplicationModal);
    if (!window->isVisible()) placeCentredOver(window, owner);
    QEventLoop loop;
    HideWatcher watcher(window, &loop);
    QPointer<Form> guardPointer(window);
    window->showActive();
    // onActivated, run by showActive(), may already have hidden or destroyed the window. Its Hide
    // event would then be past, and a loop started now could wait for ever.
    if (guardPointer && window->isVisible()) loop.exec(QEventLoop::DialogExec);
    if (guardPointer) window->removeEventFilter(&watcher);
}

void setModalHook(std::function<void(Form*)> hook)
{
    modalHook() = std::move(hook);
}

void closeOnEscape(QWidget* window)
{
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    // close() goes through closeEvent, so a Form can still refuse.
    QObject::connect(escape, &QShortcut::activated, window, &QWidget::close);
}

} // namespace plat
