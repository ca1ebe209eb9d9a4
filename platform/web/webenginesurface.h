#pragma once

// What a page view asks of the web engine. The engine lives in a module of its own
// (libcourseware-webengine.so), loaded only when a page is first shown: linked into a
// program it would double the program's start-up and memory even where no page is ever
// opened. The module and the programs are built together, so a plain C++ interface is
// enough between them.

#include <functional>

class QPrinter;
class QString;
class QUrl;
class QWebEngineView;
class QWidget;

namespace plat {

struct WebEngineEvents
{
    std::function<void(bool ok)> loadFinished;
    std::function<void(const QUrl& url)> refused;
    // The page shown changed, or the history around it: the full path of the local page or
    // web archive now shown, empty for anything else (a document of the program's own).
    std::function<void(const QString& page)> pageShown;
    // A search of the page ended: the match now marked (from 1; 0 for none) of how many.
    std::function<void(int active, int count)> found;
    std::function<void(bool ok)> printed;
};

// One engine view inside a page view (web/webview.h describes what a page may reach).
class WebEngineSurface
{
public:
    virtual ~WebEngineSurface() = default;
    // The engine's own widget, a child of the host widget given to makeSurface; the same
    // object twice, as the host knows it and as a test that drives the engine knows it.
    virtual QWidget* widget() const = 0;
    virtual QWebEngineView* view() const = 0;
    // Opens a local page or web archive by its full path; `book` is the folder whose files
    // the page may reach.
    virtual void open(const QString& fullPath, const QString& book) = 0;
    // Shows a document made by the program, without scripts.
    virtual void showHtml(const QString& html) = 0;
    // Highlights every place of the page showing `text` and scrolls to the first.
    virtual void highlight(const QString& text) = 0;

    // The pages shown before and after this one; the mouse's side buttons over the page
    // go the same way.
    virtual bool canGoBack() const = 0;
    virtual bool canGoForward() const = 0;
    virtual void goBack() = 0;
    virtual void goForward() = 0;
    // Marks the next (or previous) match of the text on the page and reports it (found);
    // empty text takes the marks away.
    virtual void find(const QString& text, bool backward) = 0;
    // The page's size (1 is as written); kept across the pages the view goes on to.
    virtual void setZoom(double factor) = 0;
    // Prints the page shown onto the printer, which must live until printed is reported.
    virtual void print(QPrinter* printer) = 0;
};

// The module's one entry point, looked up by name (WebEngineModuleSymbol).
struct WebEngineModule
{
    // On the GUI thread, once, before the first surface: settings the engine reads when
    // it starts (the archive schemes, drawing in software).
    void (*start)();
    WebEngineSurface* (*makeSurface)(QWidget* host, WebEngineEvents events);
};

inline constexpr char WebEngineModuleSymbol[] = "courseware_web_engine_module";
inline constexpr char WebEngineModuleFile[] = "libcourseware-webengine.so";

} // namespace plat
