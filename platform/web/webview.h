#pragma once

#include <QUrl>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QPrinter;
class QWebEngineView;

namespace plat {

class WebEngineSurface;

// Settings the web engine reads before the application object exists: call at the top of
// main(), before QApplication. When running as root it turns off Chromium's sandbox,
// which refuses to start for root (QTWEBENGINE_DISABLE_SANDBOX, unless already set), and
// sets beforehand every variable the engine would add when it starts.
void prepareWebEngine();

// The web engine is a module of its own (web/webenginesurface.h), which a program loads
// in the background when its first page view is given a page, once the first window is on
// screen. loadWebEngine() loads it at once and waits; tests call it after making the
// application object, so that a view has its engine as soon as it is given a page.
// False, with the reason in webEngineError(), when the module cannot be loaded.
bool loadWebEngine();
QString webEngineError();

// The embedded web view. The engine is created on first navigation (once its module is
// loaded), so windows that never show a page do not start a browser. navigate() returns
// at once; the page loads on its own and follows its own links. A missing page shows the
// engine's own error page; a program that checks for its page first shows its own words instead (showText).
// Web archives (.mht, .mhtml) are read by our own archive reader, whether navigate() or a
// link opens them, and show with their pictures whichever program wrote them; scripts
// run in ordinary pages only, never in archives. The context menu offers no way to save
// a page or see its source: pages are course material, and a student who saves or edits
// them only ends up with copies the teacher never made.
// A page reaches only the local files in the folder of the page navigate() was given (and
// below it) and the parts of its own archive: a picture, frame, style sheet, link or
// redirect to any other file of the disk is refused and reported by refused().
class WebView : public QWidget
{
    Q_OBJECT
public:
    explicit WebView(QWidget* parent = nullptr);
    ~WebView() override;

    void navigate(const QString& localPath);
    // Has the engine made ahead of the first page, in the background once the windows shown
    // so far are up: for a window that may show a page later, so that the page need not
    // wait for the engine.
    void prepareEngine();
    // The course folder, when a program keeps its pages in a sub-folder of it (a lesson's
    // html/ beside its jpg/): pages navigate() opens inside it may reach all of it, and
    // still nothing outside. Empty: the folder of the page opened.
    void setCourseFolder(const QString& folder) { m_courseFolder = folder; }
    // Once the page asked for last has loaded, highlights every place where it shows `text`
    // and scrolls to the first (the book's search opens a page with the word found marked).
    void highlightAfterLoad(const QString& text) { m_highlight = text; }
    // Shows a heading and plain text (line breaks kept) in place of a page, without
    // scripts; url() becomes empty.
    void showText(const QString& heading, const QString& text);
    QUrl url() const { return m_url; } // the last address asked for
    // The engine's widget, once made; null before the first page or while its module loads.
    QWebEngineView* engine() const;
    // Whether the view was given a page (or text) and its engine is still being loaded.
    // A program that can wait shows the window after engineReady(), so that its page area
    // is not empty at first.
    bool isWaitingForEngine() const { return m_waiting.has_value() && !m_surface; }

    // Reading: the pages shown before and after this one (links followed, back and
    // forward), search on the page, its size and printing. Each does nothing before the
    // engine has a page.
    bool canGoBack() const;
    bool canGoForward() const;
    void back();
    void forward();
    // The full path of the local page or web archive shown now (a link may have led there),
    // empty while the view shows anything else.
    QString shownPage() const { return m_shownPage; }
    // Gives the keyboard to the page (to the view itself while it has no engine).
    void focusPage();
    // Marks the next match of the text (the previous one backward) and reports found();
    // empty text takes the marks away.
    void find(const QString& text, bool backward = false);
    // The page's size, 1 as written; kept for every page the view shows from now on.
    double zoomFactor() const { return m_zoom; }
    void setZoomFactor(double factor);
    // Prints the page shown onto the printer, which must live until printFinished();
    // false (and nothing printed) when the view has no page yet.
    bool print(QPrinter* printer);

Q_SIGNALS:
    // The engine was made, or could not be: the view shows why (webEngineError()).
    void engineReady();
    void loadFinished(bool ok);
    // A page or frame asked for a local file or archive outside the book's folder.
    void refused(const QUrl& url);
    // Another page is shown (shownPage()), or the way back or forward changed.
    void pageShown();
    // The match now marked (from 1; 0 when there is none) and how many the page has.
    void found(int active, int count);
    void printFinished(bool ok);

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    // What the view was last asked to show; given to the engine once it is made.
    struct Request
    {
        QString fullPath; // a page to open, or empty for html
        QString book;
        QString html;
    };

    void ask(Request request);
    void makeEngine();
    void followSize();
    void showEngineFailure();

    std::unique_ptr<WebEngineSurface> m_surface;
    std::optional<Request> m_waiting;
    QLabel* m_failure = nullptr;
    QUrl m_url;
    QString m_courseFolder;
    QString m_highlight;
    QString m_shownPage;
    double m_zoom = 1.0;
};

} // namespace plat
