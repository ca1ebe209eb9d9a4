#include "web/webview.h"

#include "web/webenginesurface.h"

#include "app/startup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <dlfcn.h>
#include <unistd.h>
#include <utility>

namespace plat {

namespace {

// Where the module lies: beside the programs' library folder when installed
// (/usr/bin/x → /usr/lib/courseware/), and likewise in the build tree (bin/ and lib/).
QStringList moduleCandidates()
{
    const QDir programs(QCoreApplication::applicationDirPath());
    return {programs.filePath(QStringLiteral("../lib/courseware/") + QLatin1String(WebEngineModuleFile)),
            programs.filePath(QLatin1String(WebEngineModuleFile))};
}

// Loads the module once per process, in the background or at once, and starts the engine
// on the GUI thread.
class EngineLoader : public QObject
{
    Q_OBJECT
public:
    static EngineLoader& instance()
    {
        static auto* loader = new EngineLoader(qApp);
        return *loader;
    }

    const WebEngineModule* module() const { return m_module; }
    bool failed() const { return !m_error.isEmpty(); }
    QString error() const { return m_error; }

    void loadNow()
    {
        if (m_module || failed()) return;
        waitForThread();
        if (!m_handle) m_handle = openModule(m_openError);
        finish();
    }

    // Starts loading once the windows shown so far are on screen: loading takes a few
    // hundred milliseconds of a core, which the first window should not share.
    void loadSoon()
    {
        if (m_module || failed() || m_requested) return;
        m_requested = true;
        whenWindowsShown(this, [this] { startThread(); });
    }

Q_SIGNALS:
    void finished();

private:
    explicit EngineLoader(QObject* parent) : QObject(parent)
    {
        connect(qApp, &QCoreApplication::aboutToQuit, this, &EngineLoader::waitForThread);
    }

    ~EngineLoader() override { waitForThread(); }

    static void* openModule(QString& error)
    {
        // Qt WebEngine warns when loaded after the application object exists, as a module
        // always is, asking for settings made before it (startEngine() makes up for them).
        static QtMessageHandler previousHandler = nullptr;
        previousHandler = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext& context, const QString& message) {
                if (type == QtWarningMsg &&
                    message.startsWith(QLatin1String("Qt WebEngine seems to be initialized")))
                    return;
                if (previousHandler)
                    previousHandler(type, context, message);
                else
                    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
            });
        struct RestoreHandler
        {
            ~RestoreHandler() { qInstallMessageHandler(previousHandler); }
        } restore;
        QString reasons;
        for (const QString& path : moduleCandidates()) {
            if (!QFileInfo::exists(path)) continue;
            if (void* handle = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL))
                return handle;
            reasons += QString::fromLocal8Bit(::dlerror()) + QLatin1Char('\n');
        }
        error = reasons.isEmpty() ? QStringLiteral("не найден файл %1 (искали: %2)")
                                        .arg(QLatin1String(WebEngineModuleFile),
                                             moduleCandidates().join(QStringLiteral(", ")))
                                  : reasons.trimmed();
        return nullptr;
    }

    void startThread()
    {
        if (m_thread || m_module || failed()) return;
        m_thread.reset(QThread::create([this] { m_handle = openModule(m_openError); }));
        connect(m_thread.get(), &QThread::finished, this, [this] {
            waitForThread();
            finish();
        });
        m_thread->start(QThread::LowPriority);
    }

    void waitForThread()
    {
        if (!m_thread) return;
        m_thread->wait();
        m_thread.reset();
    }

    void finish()
    {
        if (m_module || failed()) return;
        if (m_handle) {
            using Entry = const WebEngineModule* (*)();
            if (auto entry = reinterpret_cast<Entry>(::dlsym(m_handle, WebEngineModuleSymbol))) {
                m_module = entry();
                m_module->start();
            } else {
                m_openError = QString::fromLocal8Bit(::dlerror());
            }
        }
        if (!m_module) m_error = m_openError.isEmpty() ? QStringLiteral("модуль не загружен") : m_openError;
        Q_EMIT finished();
    }

    const WebEngineModule* m_module = nullptr;
    void* m_handle = nullptr;
    QString m_openError;
    QString m_error;
    std::unique_ptr<QThread> m_thread;
    bool m_requested = false;
};

} // namespace

void prepareWebEngine()
{
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // The variables the engine sets as it starts, set now while the program has one thread.
    // It starts once the windows are shown, when sounds already play on GStreamer's
    // threads, and a variable added then moves the environment under their getenv(): the
    // lesson player crashed so in about one run in fifty. Set already, a variable is only
    // given its new value in place. Chromium without its GPU process (startEngine());
    // force_s3tc_enable is what Qt WebEngine sets for Mesa.
    const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains("--disable-gpu")) qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags + " --disable-gpu");
    if (!qEnvironmentVariableIsSet("force_s3tc_enable")) qputenv("force_s3tc_enable", "true");
}

bool loadWebEngine()
{
    EngineLoader::instance().loadNow();
    return EngineLoader::instance().module();
}

QString webEngineError()
{
    return EngineLoader::instance().error();
}

WebView::WebView(QWidget* parent) : QWidget(parent)
{
    connect(this, &WebView::loadFinished, this, [this](bool ok) {
        // A load cut short by the next one does not use up the word meant for that one.
        if (!ok || !m_surface || m_highlight.isEmpty()) return;
        m_surface->highlight(std::exchange(m_highlight, QString()));
    });
}

WebView::~WebView() = default;

QWebEngineView* WebView::engine() const
{
    return m_surface ? m_surface->view() : nullptr;
}

void WebView::prepareEngine()
{
    EngineLoader& loader = EngineLoader::instance();
    if (loader.module() || loader.failed()) {
        makeEngine();
        return;
    }
    connect(&loader, &EngineLoader::finished, this, &WebView::makeEngine, Qt::UniqueConnection);
    loader.loadSoon();
}

void WebView::ask(Request request)
{
    m_waiting = std::move(request);
    prepareEngine();
}

void WebView::makeEngine()
{
    EngineLoader& loader = EngineLoader::instance();
    if (!m_surface && loader.module()) {
        WebEngineEvents events;
        events.loadFinished = [view = QPointer(this)](bool ok) {
            if (view) Q_EMIT view->loadFinished(ok);
        };
        events.refused = [view = QPointer(this)](const QUrl& url) {
            if (view) Q_EMIT view->refused(url);
        };
        events.pageShown = [view = QPointer(this)](const QString& page) {
            if (!view) return;
            view->m_shownPage = page;
            Q_EMIT view->pageShown();
        };
        events.found = [view = QPointer(this)](int active, int count) {
            if (view) Q_EMIT view->found(active, count);
        };
        events.printed = [view = QPointer(this)](bool ok) {
            if (view) Q_EMIT view->printFinished(ok);
        };
        m_surface.reset(loader.module()->makeSurface(this, std::move(events)));
        if (!qFuzzyCompare(m_zoom, 1.0)) m_surface->setZoom(m_zoom);
        // A child made after its parent was shown stays hidden unless shown itself; one
        // made earlier appears with the parent either way.
        followSize();
        Q_EMIT engineReady();
    }
    if (!m_waiting) return;
    const Request request = std::move(*m_waiting);
    m_waiting.reset();
    if (!m_surface) {
        showEngineFailure();
        Q_EMIT engineReady();
        // As for a page that did not load: the program goes on without it.
        QMetaObject::invokeMethod(
            this, [this] { Q_EMIT loadFinished(false); }, Qt::QueuedConnection);
    } else if (!request.fullPath.isEmpty()) {
        m_surface->open(request.fullPath, request.book);
    } else {
        m_surface->showHtml(request.html);
    }
}

void WebView::showEngineFailure()
{
    if (!m_failure) {
        m_failure = new QLabel(this);
        m_failure->setWordWrap(true);
        m_failure->setAlignment(Qt::AlignCenter);
        m_failure->setMargin(16);
        m_failure->setGeometry(rect());
        m_failure->show();
    }
    m_failure->setText(QStringLiteral("Страницы не могут быть показаны: не запускается модуль просмотра "
                                      "страниц.\n%1")
                           .arg(EngineLoader::instance().error()));
}

void WebView::navigate(const QString& localPath)
{
    const QString full = QFileInfo(localPath).absoluteFilePath();
    m_url = QUrl::fromLocalFile(full);
    // The folder of the page the program opens is the book (or the course folder holding
    // it): its pages may reach its files and nothing else of the disk.
    QString book = QFileInfo(full).absolutePath();
    if (!m_courseFolder.isEmpty()) {
        const QString course = QDir(m_courseFolder).absolutePath();
        if (book == course || book.startsWith(course + QLatin1Char('/'))) book = course;
    }
    ask({full, book, {}});
}

void WebView::showText(const QString& heading, const QString& text)
{
    m_url = QUrl();
    ask({{},
         {},
         QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title></head>"
                        "<body style=\"font-family: sans-serif; margin: 2em\"><h2>%1</h2>"
                        "<p style=\"white-space: pre-wrap\">%2</p></body></html>")
             .arg(heading.toHtmlEscaped(), text.toHtmlEscaped())});
}

bool WebView::canGoBack() const
{
    return m_surface && m_surface->canGoBack();
}

bool WebView::canGoForward() const
{
    return m_surface && m_surface->canGoForward();
}

void WebView::back()
{
    if (m_surface) m_surface->goBack();
}

void WebView::forward()
{
    if (m_surface) m_surface->goForward();
}

void WebView::focusPage()
{
    if (m_surface)
        m_surface->widget()->setFocus(Qt::OtherFocusReason);
    else
        setFocus(Qt::OtherFocusReason);
}

void WebView::find(const QString& text, bool backward)
{
    if (m_surface) m_surface->find(text, backward);
}

void WebView::setZoomFactor(double factor)
{
    m_zoom = factor;
    if (m_surface) m_surface->setZoom(factor);
}

bool WebView::print(QPrinter* printer)
{
    if (!m_surface || m_url.isEmpty()) return false;
    m_surface->print(printer);
    return true;
}

void WebView::followSize()
{
    QWidget* widget = m_surface->widget();
    widget->setGeometry(rect());
    // A view given no room is out of the way, of Tab too: the engine's widget takes the
    // keyboard focus whatever the view's own focus policy says.
    widget->setVisible(!size().isEmpty());
}

void WebView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_surface) followSize();
    if (m_failure) m_failure->setGeometry(rect());
}

} // namespace plat

#include "webview.moc"
