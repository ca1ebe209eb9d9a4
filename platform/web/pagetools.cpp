/*
 * Builds the actions, tool bar and find bar for one page view and keeps their enabled state in
 * line with the view. Triggered actions call the view, the find bar or the zoom and print methods
 * here; the view's pageShown and printFinished signals come back to refresh the history buttons,
 * remember the page and end a print job. Two members steer the rest: m_enabled switches the
 * commands off as a whole, and a non-null m_printer means that a job is running. Zoom and last
 * pages go through the reading settings, so they outlast the window.
 */
#include "web/pagetools.h"

#include "web/findbar.h"
#include "web/readingsettings.h"
#include "web/webview.h"

#include "app/guard.h"
#include "app/messages.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QMouseEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

#include <cmath>

namespace plat {

namespace {

// One hook shared by every PageTools in the program, built on first use. It starts empty, which
// makes print() show the real dialog.
PageTools::PrintDialogHook& printDialogHook()
{
    static PageTools::PrintDialogHook hook;
    return hook;
}

// SP_CustomBase stands for "no fallback": the theme's icon is then returned even when it is null,
// and the button is left with its text.
QIcon themeIcon(const char* name, QStyle::StandardPixmap fallback, const QWidget* widget)
{
    const QIcon icon = QIcon::fromTheme(QLatin1String(name));
    return icon.isNull() && fallback != QStyle::SP_CustomBase ? widget->style()->standardIcon(fallback)
                                                              : icon;
}

} // namespace

PageTools::PageTools(WebView* view, QWidget* window) : QObject(window), m_view(view), m_window(window)
{
    m_toolBar = new QToolBar(window);
    m_toolBar->setObjectName(QStringLiteral("pageToolBar"));
    m_toolBar->setAccessibleName(QStringLiteral("Чтение страницы"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_toolBar->setIconSize(QSize(16, 16));
    m_findBar = new FindBar(view, window);

    // The key list must not be empty, since its first entry goes into the tool tip, as in «Найти
    // на странице (Ctrl+F)». Further keys work without being shown there.
    const auto make = [this](const QString& name, const QString& text, const QString& tip,
                             QList<QKeySequence> keys, const QIcon& icon) {
        auto* action = new QAction(icon, text, m_window);
        action->setObjectName(name);
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        action->setToolTip(
            QStringLiteral("%1 (%2)").arg(tip, keys.first().toString(QKeySequence::NativeText)));
        // On the window as well as the tool bar: the keys work while the bar is hidden.
        m_window->addAction(action);
        return action;
    };
    m_back =
        make(QStringLiteral("pageBackAction"), QStringLiteral("Назад"), QStringLiteral("Предыдущая страница"),
             {QKeySequence(Qt::ALT | Qt::Key_Left), QKeySequence(Qt::Key_Back)},
             window->style()->standardIcon(QStyle::SP_ArrowBack));
    m_forward = make(QStringLiteral("pageForwardAction"), QStringLiteral("Вперёд"),
                     QStringLiteral("Следующая страница"),
                     {QKeySequence(Qt::ALT | Qt::Key_Right), QKeySequence(Qt::Key_Forward)},
                     window->style()->standardIcon(QStyle::SP_ArrowForward));
    m_find =
        make(QStringLiteral("pageFindAction"), QStringLiteral("Найти"), QStringLiteral("Найти на странице"),
             {QKeySequence(Qt::CTRL | Qt::Key_F)}, themeIcon("edit-find", QStyle::SP_CustomBase, window));
    m_findNext = make(QStringLiteral("pageFindNextAction"), QStringLiteral("Найти далее"),
                      QStringLiteral("Следующее совпадение"), {QKeySequence(Qt::Key_F3)}, {});
    m_findPrevious =
        make(QStringLiteral("pageFindPreviousAction"), QStringLiteral("Найти назад"),
             QStringLiteral("Предыдущее совпадение"), {QKeySequence(Qt::SHIFT | Qt::Key_F3)}, {});
    m_zoomOut = make(QStringLiteral("pageZoomOutAction"), QStringLiteral("Мельче"),
                     QStringLiteral("Уменьшить страницу"),
                     {QKeySequence(Qt::CTRL | Qt::Key_Minus), QKeySequence(Qt::CTRL | Qt::Key_Underscore)},
                     themeIcon("zoom-out", QStyle::SP_CustomBase, window));
    m_zoomReset = make(QStringLiteral("pageZoomResetAction"), QStringLiteral("100 %"),
                       QStringLiteral("Обычный размер страницы"), {QKeySequence(Qt::CTRL | Qt::Key_0)}, {});
    // Ctrl+= is listed because plus shares its key with the equals sign on many layouts, so
    // zooming in needs no Shift there.
    m_zoomIn = make(QStringLiteral("pageZoomInAction"), QStringLiteral("Крупнее"),
                    QStringLiteral("Увеличить страницу"),
                    {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)},
                    themeIcon("zoom-in", QStyle::SP_CustomBase, window));
    m_print = make(QStringLiteral("pagePrintAction"), QStringLiteral("Печать"),
                   QStringLiteral("Напечатать страницу"), {QKeySequence(Qt::CTRL | Qt::Key_P)},
                   themeIcon("document-print", QStyle::SP_CustomBase, window));

    m_toolBar->addAction(m_back);
    m_toolBar->addAction(m_forward);
    m_toolBar->addSeparator();
    m_toolBar->addAction(m_find);
    m_toolBar->addSeparator();
    m_toolBar->addAction(m_zoomOut);
    m_toolBar->addAction(m_zoomReset);
    m_toolBar->addAction(m_zoomIn);
    m_toolBar->addSeparator();
    m_toolBar->addAction(m_print);

    connect(m_back, &QAction::triggered, this, guard([this] { m_view->back(); }));
    connect(m_forward, &QAction::triggered, this, guard([this] { m_view->forward(); }));
    connect(m_find, &QAction::triggered, this, guard([this] { m_findBar->open(); }));
    connect(m_findNext, &QAction::triggered, this, guard([this] { m_findBar->findNext(); }));
    connect(m_findPrevious, &QAction::triggered, this, guard([this] { m_findBar->findPrevious(); }));
    connect(m_zoomIn, &QAction::triggered, this, guard([this] { zoomBy(1); }));
    connect(m_zoomOut, &QAction::triggered, this, guard([this] { zoomBy(-1); }));
    connect(m_zoomReset, &QAction::triggered, this, guard([this] { resetZoom(); }));
    connect(m_print, &QAction::triggered, this, guard([this] { print(); }));
    // The history buttons are refreshed for whatever is shown, but a page is remembered only once
    // a course folder is set and the view gives a path for it.
    connect(m_view, &WebView::pageShown, this, [this] {
        updateHistory();
        if (!m_courseFolder.isEmpty() && !m_view->shownPage().isEmpty())
            rememberPage(m_courseFolder, m_view->shownPage());
    });
    connect(m_view, &WebView::printFinished, this, [this](bool ok) { printed(ok); });

    // The side buttons over the tool bar, the find bar or any other part of the window
    // that leaves them; over the page the engine's own widget takes them.
    m_window->installEventFilter(this);

    // The remembered size goes to the view first, because showZoom() reads the factor back from it
    // for the label and the buttons.
    m_view->setZoomFactor(rememberedZoom());
    showZoom();
    updateHistory();
}

// Defined here, where QPrinter is a complete type: the header only declares it, and the unique_ptr
// member needs the full class to delete the printer.
PageTools::~PageTools() = default;

void PageTools::setPrintDialogHook(PrintDialogHook hook)
{
    printDialogHook() = std::move(hook);
}

void PageTools::setEnabled(bool enabled)
{
    m_enabled = enabled;
    m_toolBar->setEnabled(enabled);
    // This switches both zoom buttons on regardless of the current size; showZoom() below must
    // follow to turn one off again at the smallest or largest step.
    for (QAction* action : {m_find, m_findNext, m_findPrevious, m_zoomIn, m_zoomOut, m_zoomReset})
        action->setEnabled(enabled);
    if (!enabled) m_findBar->close();
    showZoom();
    updateHistory();
}

// Writes nothing by itself: the folder is used at the next pageShown. An empty folder stops the
// remembering.
void PageTools::rememberPagesOf(const QString& courseFolder)
{
    m_courseFolder = courseFolder;
}

void PageTools::updateHistory()
{
    m_back->setEnabled(m_enabled && m_view->canGoBack());
    m_forward->setEnabled(m_enabled && m_view->canGoForward());
    // Print stays off while a job holds m_printer, so each start and end of a job has to call this
    // method.
    m_print->setEnabled(m_enabled && !m_printer);
}

void PageTools::showZoom()
{
    const double zoom = m_view->zoomFactor();
    // Rounded to whole percent, so 0.67 shows as «67 %» and binary fractions such as 1.1 leave no
    // stray digits.
    m_zoomReset->setText(QStringLiteral("%1 %").arg(std::lround(zoom * 100)));
    // The margin of 0.001 lets a factor a hair below 3.0 count as the largest, so the button does
    // not stay on with no step left.
    m_zoomIn->setEnabled(m_enabled && zoom < LargestZoom - 0.001);
    m_zoomOut->setEnabled(m_enabled && zoom > SmallestZoom + 0.001);
}

void PageTools::zoomBy(int direction)
{
    m_view->setZoomFactor(nextZoom(m_view->zoomFactor(), direction));
    // The factor is read back from the view, so the size remembered is the one the view now
    // reports, not the one asked for.
    rememberZoom(m_view->zoomFactor());
    showZoom();
}

void PageTools::resetZoom()
{
    m_view->setZoomFactor(1.0);
    rememberZoom(1.0);
    showZoom();
}

void PageTools::print()
{
    // One job at a time: m_printer is a single slot, and replacing it would destroy the printer
    // still in use. The enabled state is checked here too because callers can reach this method
    // without the action.
    if (m_printer || !m_enabled) return;
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // A view without a local page is named by its address, so the job and any failure message
    // still have a name to show.
    const QString page = m_view->shownPage().isEmpty() ? m_view->url().toString() : m_view->shownPage();
    printer->setDocName(QFileInfo(page).fileName());
    if (const PrintDialogHook& hook = printDialogHook()) {
        if (!hook(*printer)) return;
    } else {
        QPrintDialog dialog(printer.get(), m_window);
        dialog.setWindowTitle(QStringLiteral("Печать страницы"));
        if (dialog.exec() != QDialog::Accepted) return;
    }
    // Stored before printing starts, because the engine needs the printer alive until it reports
    // the end, long after this method may have returned.
    m_printer = std::move(printer);
    m_printing = page;
    // A refusal to start takes the same path as a failed job: printed(false) frees the printer and
    // shows the message.
    if (!m_view->print(m_printer.get())) {
        printed(false);
        return;
    }
    updateHistory();
}

void PageTools::printed(bool ok)
{
    // Without a job there is nothing to finish, so a second report for the same job cannot show a
    // second message.
    if (!m_printer) return;
    // Both names are copied out first, since the message below needs them after the printer and
    // the page name are gone.
    const QString page = m_printing;
    const QString target = m_printer->outputFileName();
    m_printer.reset();
    m_printing.clear();
    updateHistory();
    if (ok) return;
    MessageRequest failure;
    failure.caption = applicationTitle();
    failure.icon = QMessageBox::Warning;
    // Both values go into one arg() call, so a "%2" inside a page's path is not mistaken for a
    // placeholder. The file part appears only when the printer writes to a file.
    failure.text =
        page.isEmpty()
            ? QStringLiteral("Страница не напечатана: в окне нет страницы учебника.")
            : QStringLiteral("Страница %1 не напечатана%2. Проверьте принтер и попробуйте ещё раз.")
                  .arg(QDir::toNativeSeparators(page),
                       target.isEmpty() ? QString()
                                        : QStringLiteral(" в файл %1").arg(QDir::toNativeSeparators(target)));
    showMessage(m_window, failure);
}

bool PageTools::eventFilter(QObject* watched, QEvent* event)
{
    // The event type is tested before the cast to QMouseEvent. Back and forward presses are
    // consumed by returning true; other buttons, and all presses while disabled, go on as usual.
    if (watched == m_window && event->type() == QEvent::MouseButtonPress && m_enabled) {
        const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
        if (button == Qt::BackButton) {
            m_view->back();
            return true;
        }
        if (button == Qt::ForwardButton) {
            m_view->forward();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace plat
