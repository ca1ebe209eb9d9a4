#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QAction;
class QPrinter;
class QToolBar;
class QToolButton;
class QWidget;

namespace plat {

class FindBar;
class WebView;

// The commands of a help browser for one page view: back and forward (Alt+Left/Right, the
// mouse's side buttons anywhere in the window), find on the page (Ctrl+F, then F3 and
// Shift+F3), the page's size (Ctrl+plus, Ctrl+minus, Ctrl+0) and printing (Ctrl+P). The
// keys work in the whole window; a program puts the tool bar and the find bar where its
// window has room for them. The size chosen is remembered for the next run.
class PageTools : public QObject
{
    Q_OBJECT
public:
    PageTools(WebView* view, QWidget* window);
    ~PageTools() override;

    QToolBar* toolBar() const { return m_toolBar; }
    FindBar* findBar() const { return m_findBar; }
    QAction* backAction() const { return m_back; }
    QAction* forwardAction() const { return m_forward; }
    QAction* findAction() const { return m_find; }
    QAction* findNextAction() const { return m_findNext; }
    QAction* findPreviousAction() const { return m_findPrevious; }
    QAction* zoomInAction() const { return m_zoomIn; }
    QAction* zoomOutAction() const { return m_zoomOut; }
    QAction* zoomResetAction() const { return m_zoomReset; }
    QAction* printAction() const { return m_print; }

    // Off while the window shows something in place of the page (the textbook's tests).
    void setEnabled(bool enabled);
    // Each page the view shows from now on is remembered as the course folder's last page.
    void rememberPagesOf(const QString& courseFolder);

    void zoomBy(int direction);
    void resetZoom();
    // Asks for a printer (the print dialog) and prints the page shown onto it; a page
    // that cannot be printed is reported in a message naming it.
    void print();

    // Answers the print dialog instead of showing it (tests print to a PDF file): true
    // prints onto the printer as set. An empty one shows the dialog again.
    using PrintDialogHook = std::function<bool(QPrinter& printer)>;
    static void setPrintDialogHook(PrintDialogHook hook);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateHistory();
    void showZoom();
    void printed(bool ok);

    WebView* m_view;
    QWidget* m_window;
    QToolBar* m_toolBar;
    FindBar* m_findBar;
    QAction* m_back;
    QAction* m_forward;
    QAction* m_find;
    QAction* m_findNext;
    QAction* m_findPrevious;
    QAction* m_zoomIn;
    QAction* m_zoomOut;
    QAction* m_zoomReset;
    QAction* m_print;
    bool m_enabled = true;
    QString m_courseFolder;
    std::unique_ptr<QPrinter> m_printer;
    QString m_printing;
};

} // namespace plat
