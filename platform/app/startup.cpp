#include "app/startup.h"

#include <QEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <memory>

namespace plat {

namespace {

constexpr int LongestWaitMs = 2000;

bool windowWaitingForScreen()
{
    const auto windows = QGuiApplication::topLevelWindows();
    return std::any_of(windows.begin(), windows.end(), [](QWindow* w) { return w->isVisible() && !w->isExposed(); });
}

// Waits for the next exposure of a window, then checks again: a window is painted while its
// exposure is handled, so work queued from there runs after the paint.
class ShownWatcher : public QObject
{
public:
    ShownWatcher(QObject* context, std::function<void()> work) : m_context(context), m_work(std::move(work))
    {
        qApp->installEventFilter(this);
        QTimer::singleShot(LongestWaitMs, this, [this] { run(); });
        QMetaObject::invokeMethod(this, [this] { check(); }, Qt::QueuedConnection);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && watched->isWindowType())
            QMetaObject::invokeMethod(this, [this] { check(); }, Qt::QueuedConnection);
        return false;
    }

private:
    void check()
    {
        if (!windowWaitingForScreen()) run();
    }

    void run()
    {
        if (m_done) return;
        m_done = true;
        qApp->removeEventFilter(this);
        if (m_context) m_work();
        deleteLater();
    }

    QPointer<QObject> m_context;
    std::function<void()> m_work;
    bool m_done = false;
};

} // namespace

void whenWindowsShown(QObject* context, std::function<void()> work)
{
    new ShownWatcher(context, std::move(work));
}

FontsAhead::FontsAhead() : m_worker([] { FcInit(); }) {}

FontsAhead::~FontsAhead() { wait(); }

void FontsAhead::wait()
{
    if (m_worker.joinable()) m_worker.join();
}

void FontsAhead::applicationMade()
{
    // fontconfig's set-up is done before Qt's registration starts, on the same worker.
    std::thread configured = std::move(m_worker);
    m_worker = std::thread([configured = std::move(configured)]() mutable {
        if (configured.joinable()) configured.join();
        QFontDatabase::families();
    });
    // Qt's font database goes with the application object, so the worker must be done
    // before that is destroyed, not only when this object is.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, [this] { wait(); });
}

} // namespace plat
