#include "program.h"

#include "datamodule.h"
#include "filterwindow.h"
#include "helpwindow.h"
#include "mainwindow.h"
#include "medicinedialog.h"
#include "searchwindow.h"

#include "app/guard.h"
#include "app/messages.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QKeySequence>
#include <QPointer>
#include <QScreen>

#include <QShortcut>
#include <algorithm>

namespace program {

namespace {

std::function<void(plat::Form*)>& modalHook()
{
    static std::function<void(plat::Form*)> hook;
    return hook;
}

// Ends a nested loop when the window it waits for is hidden (closed by its close box,
// by Escape or by its own handler).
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

} // namespace

void placeOverMainWindow(QWidget* window)
{
    // A desktop without a window manager leaves a new window in the corner; these open
    // centred over the main window, kept on its screen.
    if (!Form1 || !Form1->isVisible() || window == Form1) return;
    QRect frame(QPoint(), window->frameGeometry().size());
    frame.moveCenter(Form1->frameGeometry().center());
    if (const QScreen* screen = Form1->screen()) {
        const QRect room = screen->availableGeometry();
        frame.moveLeft(
            std::clamp(frame.left(), room.left(), std::max(room.left(), room.right() - frame.width())));
        frame.moveTop(
            std::clamp(frame.top(), room.top(), std::max(room.top(), room.bottom() - frame.height())));
    }
    window->move(frame.topLeft());
}

namespace {

// The small windows close on Escape, as their close box does.
void closeOnEscape(QWidget* window)
{
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    QObject::connect(escape, &QShortcut::activated, window, &QWidget::close);
}

} // namespace

void createWindows()
{
    plat::setApplicationTitle(QStringLiteral("Drug"));
    plat::Form::resetActiveForm();
    Form1 = new TForm1;
    DataModule2 = new TDataModule2;
    plat::guarded([] { DataModule2->DataModuleCreate(); });
    Form1->connectDataModule();
    // The other windows belong to the main window: they stay above it and open centred on it.
    Form3 = new TForm3(Form1);
    Form4 = new TForm4(Form1);
    Form5 = new TForm5(Form1);
    Form6 = new TForm6(Form1);
    for (QWidget* window : {static_cast<QWidget*>(Form3), static_cast<QWidget*>(Form4),
                            static_cast<QWidget*>(Form5), static_cast<QWidget*>(Form6)})
        closeOnEscape(window);
}

void destroyWindows()
{
    delete Form6;
    delete Form5;
    delete Form4;
    delete Form3;
    delete DataModule2;
    delete Form1;
    Form6 = nullptr;
    Form5 = nullptr;
    Form4 = nullptr;
    Form3 = nullptr;
    DataModule2 = nullptr;
    Form1 = nullptr;
}

void showModal(plat::Form* form)
{
    if (modalHook()) {
        modalHook()(form);
        return;
    }
    form->setWindowModality(Qt::ApplicationModal);
    if (!form->isVisible()) placeOverMainWindow(form);
    QEventLoop loop;
    HideWatcher watcher(form, &loop);
    QPointer<plat::Form> guardPointer(form);
    form->showActive();
    if (guardPointer && form->isVisible()) loop.exec(QEventLoop::DialogExec);
    if (guardPointer) form->removeEventFilter(&watcher);
}

void setModalHook(std::function<void(plat::Form*)> hook)
{
    modalHook() = std::move(hook);
}

} // namespace program
