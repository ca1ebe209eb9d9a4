#include "web/webview.h"

#include "web/archivescheme.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <unistd.h>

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

} // namespace

void prepareWebEngine()
{
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    registerArchiveSchemes();
}

WebView::WebView(QWidget* parent) : QWidget(parent) {}

void WebView::makeEngine()
{
    if (m_engine) return;
    m_engine = new QWebEngineView(this);
    m_engine->setPage(new ViewPage(m_engine));
    m_engine->setGeometry(rect());
    connect(m_engine, &QWebEngineView::loadFinished, this, &WebView::loadFinished);
    connect(static_cast<ViewPage*>(m_engine->page())->interceptor(), &ArchiveRequestInterceptor::refused, this,
            &WebView::refused);
    m_engine->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_engine, &QWidget::customContextMenuRequested, this, &WebView::showContextMenu);
    // A child made after its parent was shown stays hidden unless shown itself; one
    // made earlier appears with the parent either way.
    m_engine->show();
}

void WebView::navigate(const QString& localPath)
{
    const QString full = QFileInfo(localPath).absoluteFilePath();
    m_url = QUrl::fromLocalFile(full);
    makeEngine();
    // The folder of the page the program opens is the book (or the course folder holding
    // it): its pages may reach its files and nothing else of the disk.
    QString book = QFileInfo(full).absolutePath();
    if (!m_courseFolder.isEmpty()) {
        const QString course = QDir(m_courseFolder).absolutePath();
        if (book == course || book.startsWith(course + QLatin1Char('/'))) book = course;
    }
    static_cast<ViewPage*>(m_engine->page())->interceptor()->setFolder(book);
    static_cast<ViewPage*>(m_engine->page())->loadAddress(isArchiveFileName(full) ? archiveUrl(full) : m_url);
}

void WebView::showText(const QString& heading, const QString& text)
{
    m_url = QUrl();
    makeEngine();
    m_engine->page()->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    m_engine->setHtml(QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title></head>"
                                     "<body style=\"font-family: sans-serif; margin: 2em\"><h2>%1</h2>"
                                     "<p style=\"white-space: pre-wrap\">%2</p></body></html>")
                          .arg(heading.toHtmlEscaped(), text.toHtmlEscaped()));
}

void WebView::showContextMenu(const QPoint& pos)
{
    QMenu* menu = m_engine->createStandardContextMenu();
    if (!menu) return;
    QWebEnginePage* page = m_engine->page();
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
    menu->popup(m_engine->mapToGlobal(pos));
}

void WebView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_engine) m_engine->setGeometry(rect());
}

} // namespace plat
