// The web engine's side of a page view: the module libcourseware-webengine.so that a page
// view loads the first time it is given a page.

#include "web/engine/archivescheme.h"
#include "web/webenginesurface.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QQuickWindow>
#include <QWebEngineFindTextResult>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

// Qt Gui's own setter of the context every OpenGL context shares with; exported, but
// declared only in a private header. Qt makes that context at start-up only when asked
// before the application object exists, which would make every program wait for OpenGL
// before its first window.
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
QT_END_NAMESPACE

namespace plat {

namespace {

// The page of a view: web archives go through the archive scheme whether the program or
// a link asks for them, and scripts run in ordinary pages only. An archive is a saved
// document; running the scripts saved with it would bring back the live site's behaviour
// with none of its context.
class ViewPage : public QWebEnginePage
{
public:
    explicit ViewPage(QObject* parent) : QWebEnginePage(QWebEngineProfile::defaultProfile(), parent)
    {
        installArchiveHandlers(profile());
        m_interceptor = new ArchiveRequestInterceptor(this);
        setUrlRequestInterceptor(m_interceptor);
    }

    ArchiveRequestInterceptor* interceptor() const { return m_interceptor; }

    void loadAddress(const QUrl& url)
    {
        allowScripts(url);
        load(url);
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        // Refused here as well as when requested: a refused navigation leaves the page
        // that asked for it on screen instead of an error page.
        if (!m_interceptor->mayReach(url)) {
            Q_EMIT m_interceptor->refused(url);
            return false;
        }
        if (url.isLocalFile() && isArchiveFileName(url.toLocalFile())) {
            // Handing the file to the engine itself would show what it makes of the
            // archive: nothing for LF-only archives, no pictures for office ones.
            const QUrl archive = archiveUrl(url.toLocalFile());
            if (isMainFrame) {
                QMetaObject::invokeMethod(
                    this, [this, archive] { loadAddress(archive); }, Qt::QueuedConnection);
                return false;
            }
        }
        if (isMainFrame) allowScripts(url);
        return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
    }

private:
    ArchiveRequestInterceptor* m_interceptor = nullptr;

    void allowScripts(const QUrl& url)
    {
        settings()->setAttribute(QWebEngineSettings::JavascriptEnabled,
                                 url.scheme() != QLatin1String(ArchiveScheme));
    }
};

// The engine's menu on a page, without the items that save a page or show its source:
// pages are course material, and a student who saves or edits them only ends up with
// copies the teacher never made.
void showContextMenu(QWebEngineView* view, const QPoint& pos)
{
    QMenu* menu = view->createStandardContextMenu();
    if (!menu) return;
    QWebEnginePage* page = view->page();
    for (QWebEnginePage::WebAction unwanted :
         {QWebEnginePage::SavePage, QWebEnginePage::ViewSource, QWebEnginePage::InspectElement,
          QWebEnginePage::DownloadLinkToDisk, QWebEnginePage::DownloadImageToDisk,
          QWebEnginePage::DownloadMediaToDisk})
        menu->removeAction(page->action(unwanted));
    // No separator at either end or next to another, where removed items stood.
    QAction* previous = nullptr;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator() && (!previous || previous->isSeparator()))
            menu->removeAction(action);
        else
            previous = action;
    }
    if (previous && previous->isSeparator()) menu->removeAction(previous);
    if (menu->isEmpty()) {
        delete menu;
        return;
    }
    menu->setAttribute(Qt::WA_DeleteOnClose, true);
    menu->popup(view->mapToGlobal(pos));
}

// The local file an address of the view shows: the page, or the web archive it came from.
QString shownFile(const QUrl& url)
{
    if (url.isLocalFile()) return url.toLocalFile();
    return archiveFileOf(url);
}

class EngineSurface : public QObject, public WebEngineSurface
{
public:
    EngineSurface(QWidget* host, WebEngineEvents events)
        : m_view(new QWebEngineView(host)), m_events(std::move(events))
    {
        m_page = new ViewPage(m_view);
        m_view->setPage(m_page);
        QObject::connect(m_view, &QWebEngineView::loadFinished, this, [this](bool ok) {
            keepZoom();
            reportPage();
            if (m_events.loadFinished) m_events.loadFinished(ok);
        });
        QObject::connect(m_view, &QWebEngineView::urlChanged, this, [this] {
            keepZoom();
            reportPage();
        });
        QObject::connect(m_page, &QWebEnginePage::findTextFinished, this,
                         [this](const QWebEngineFindTextResult& result) {
                             if (m_events.found)
                                 m_events.found(result.activeMatch(), result.numberOfMatches());
                         });
        QObject::connect(m_view, &QWebEngineView::printFinished, this, [this](bool ok) {
            if (m_events.printed) m_events.printed(ok);
        });
        QObject::connect(m_page->interceptor(), &ArchiveRequestInterceptor::refused, this,
                         [this](const QUrl& url) {
                             if (m_events.refused) m_events.refused(url);
                         });
        m_view->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(m_view, &QWidget::customContextMenuRequested, m_view,
                         [view = m_view](const QPoint& pos) { showContextMenu(view, pos); });
        // The engine paints and takes the mouse in a child widget of its own, which it may
        // replace; the side buttons are caught on whichever child it is.
        m_view->installEventFilter(this);
        for (QObject* child : m_view->children())
            if (child->isWidgetType()) child->installEventFilter(this);
    }

    // The view is the host's child and goes with it; what it reports after the surface
    // has gone is dropped with the surface's connections.
    ~EngineSurface() override = default;

    QWidget* widget() const override { return m_view; }
    QWebEngineView* view() const override { return m_view; }

    void open(const QString& fullPath, const QString& book) override
    {
        m_page->interceptor()->setFolder(book);
        m_page->loadAddress(isArchiveFileName(fullPath) ? archiveUrl(fullPath)
                                                        : QUrl::fromLocalFile(fullPath));
    }

    void showHtml(const QString& html) override
    {
        m_page->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
        m_view->setHtml(html);
    }

    void highlight(const QString& text) override { m_view->findText(text); }
    bool canGoBack() const override { return m_view->history()->canGoBack(); }
    bool canGoForward() const override { return m_view->history()->canGoForward(); }
    void goBack() override { m_view->back(); }
    void goForward() override { m_view->forward(); }

    void find(const QString& text, bool backward) override
    {
        m_page->findText(text, backward ? QWebEnginePage::FindBackward : QWebEnginePage::FindFlags());
    }

    void setZoom(double factor) override
    {
        m_zoom = factor;
        m_view->setZoomFactor(factor);
    }

    void print(QPrinter* printer) override { m_view->print(printer); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_view && event->type() == QEvent::ChildAdded) {
            QObject* child = static_cast<QChildEvent*>(event)->child();
            if (child->isWidgetType()) child->installEventFilter(this);
            return false;
        }
        if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease &&
            event->type() != QEvent::MouseButtonDblClick)
            return false;
        const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
        if (button != Qt::BackButton && button != Qt::ForwardButton) return false;
        // One step per press; the release is taken too, so the page never sees the buttons
        // and goes no second step of its own.
        if (event->type() == QEvent::MouseButtonPress) button == Qt::BackButton ? goBack() : goForward();
        return true;
    }

private:
    // Chromium keeps a zoom per site and sets it again as a page of another one loads.
    void keepZoom()
    {
        if (!qFuzzyCompare(m_view->zoomFactor(), m_zoom)) m_view->setZoomFactor(m_zoom);
    }

    void reportPage()
    {
        if (m_events.pageShown) m_events.pageShown(shownFile(m_view->url()));
    }

    QWebEngineView* m_view;
    ViewPage* m_page;
    WebEngineEvents m_events;
    double m_zoom = 1.0;
};

void startEngine()
{
    registerArchiveSchemes();
    // Pages are drawn and composited in software, by the renderer and by a Qt Quick scene
    // of plain images. Through OpenGL, the engine's GPU thread with its contexts and
    // textures and Qt Quick's OpenGL scene lived in the program's own process: some 70 MB
    // more for a book's pages, and no page painted sooner. Nor does a window then need an
    // OpenGL surface to hold a page.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    // The engine still asks the context every OpenGL context shares with for its format
    // when it starts; asked for before the application object existed (a test's own main
    // does), Qt has made it already.
    if (!QOpenGLContext::globalShareContext()) {
        auto* context = new QOpenGLContext(qApp);
        context->create();
        qt_gl_set_global_share_context(context);
    }
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains("--disable-gpu")) qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags + " --disable-gpu");
}

WebEngineSurface* makeSurface(QWidget* host, WebEngineEvents events)
{
    return new EngineSurface(host, std::move(events));
}

const WebEngineModule module{&startEngine, &makeSurface};

} // namespace

} // namespace plat

extern "C" Q_DECL_EXPORT const plat::WebEngineModule* courseware_web_engine_module()
{
    return &plat::module;
}
