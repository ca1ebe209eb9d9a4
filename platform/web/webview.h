#pragma once

#include <QUrl>
#include <QWidget>

class QWebEngineView;

namespace plat {

// Settings the web engine reads only before the application object exists: call at the
// top of main(), before QApplication. Shares OpenGL contexts between windows (the engine
// requires it), when running as root turns off Chromium's sandbox, which refuses to
// start for root (QTWEBENGINE_DISABLE_SANDBOX, unless already set), and registers the
// scheme through which web archives are shown (web/archivescheme.h).
void prepareWebEngine();

// The embedded web view. The engine is created on first navigation, so windows that
// never show a page do not start a browser. navigate() returns at once; the page loads
// on its own and follows its own links. A missing page shows the engine's own error page;
// a program that checks for its page first shows its own words instead (showText).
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

    void navigate(const QString& localPath);
    // The course folder, when a program keeps its pages in a sub-folder of it (a lesson's
    // html/ beside its jpg/): pages navigate() opens inside it may reach all of it, and
    // still nothing outside. Empty: the folder of the page opened.
    void setCourseFolder(const QString& folder) { m_courseFolder = folder; }
    // Shows a heading and plain text (line breaks kept) in place of a page, without
    // scripts; url() becomes empty.
    void showText(const QString& heading, const QString& text);
    QUrl url() const { return m_url; } // the last address asked for
    QWebEngineView* engine() const { return m_engine; }

Q_SIGNALS:
    void loadFinished(bool ok);
    // A page or frame asked for a local file or archive outside the book's folder.
    void refused(const QUrl& url);

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void makeEngine();
    void showContextMenu(const QPoint& pos);

    QWebEngineView* m_engine = nullptr;
    QUrl m_url;
    QString m_courseFolder;
};

} // namespace plat
