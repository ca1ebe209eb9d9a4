#include "cataloguewindow.h"

#include "designpictures.h"
#include "edition.h"
#include "menubarstyle.h"
#include "menurows.h"
#include "pagepath.h"

#include "app/application.h"
#include "app/coursefolder.h"
#include "app/error.h"
#include "app/guard.h"
#include "app/placement.h"
#include "files/paths.h"
#include "search/booksearchwindow.h"
#include "web/findbar.h"
#include "web/pagetools.h"
#include "web/readingsettings.h"
#include "web/webview.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QSet>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Puts the keyboard mark before a letter or digit of the caption that no earlier item of
// the same menu uses, so every item can be reached with Alt and one key; the caption as
// shown stays exactly as it is. Digits come first: "Глава 7" is reached by 7.
QString withMnemonic(const QString& caption, QSet<QChar>& taken)
{
    for (bool digits : {true, false}) {
        for (qsizetype i = 0; i < caption.size(); ++i) {
            const QChar c = caption.at(i).toLower();
            if (c.isDigit() != digits || !c.isLetterOrNumber() || taken.contains(c)) continue;
            taken.insert(c);
            return caption.left(i) + QLatin1Char('&') + caption.mid(i);
        }
    }
    return caption;
}

} // namespace

CatalogueWindow::CatalogueWindow(QWidget* parent) : plat::Form(parent)
{
    setObjectName(QStringLiteral("catalogueWindow"));
    setWindowTitle(QStringLiteral("Электронный учебник ") + QString::fromUtf8(catalogue::ProductTitle));
    setWindowIcon(design::windowIcon(design::WindowIcon::Catalogue));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    m_menuRows = new MenuRows(this);
    m_menuRows->setObjectName(QStringLiteral("menuRows"));
    m_menuRows->setAccessibleName(QStringLiteral("Оглавление учебника"));
    layout->setMenuBar(m_menuRows);

    m_pageView = new plat::WebView(this);
    m_pageView->setObjectName(QStringLiteral("pageView"));
    m_pageView->setAccessibleName(QStringLiteral("Страница учебника"));
    // Back, forward, find, size and print above the page, the find bar below it.
    m_pageTools = new plat::PageTools(m_pageView, this);
    m_pageTools->rememberPagesOf(QDir::currentPath());
    layout->addWidget(m_pageTools->toolBar());
    layout->addWidget(m_pageView, 1);
    layout->addWidget(m_pageTools->findBar());

    QHash<QString, QMenu*> menus;
    QHash<QString, QSet<QChar>> mnemonics;
    for (const catalogue::Item& item : catalogue::items(edition::Current)) {
        QMenu* parentMenu = menus.value(item.parent);
        const QString text = withMnemonic(item.caption, mnemonics[item.parent]);
        QAction* action = nullptr;
        if (item.command == catalogue::Command::Submenu) {
            QMenu* menu = parentMenu ? parentMenu->addMenu(text) : new QMenu(text, this);
            menu->setObjectName(item.name + QStringLiteral("Menu"));
            menu->setPalette(readableMenuPalette(menu->palette()));
            menus.insert(item.name, menu);
            action = menu->menuAction();
        } else {
            action = new QAction(text, this);
            if (parentMenu) parentMenu->addAction(action);
            const catalogue::Item* entry = &item; // the catalogue lives as long as the program
            connect(action, &QAction::triggered, this, plat::guard([this, entry] { runCommand(*entry); }));
        }
        action->setObjectName(item.name);
        action->setIcon(design::menuPicture(item.name));
        if (item.command == catalogue::Command::EndProgram)
            action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
        if (!parentMenu) m_menuRows->addItem(action);
        m_items.insert(item.name, action);
    }

    // Larger than designed: the page is the book, and today's screens have room for it.
    // Wide enough for the whole menu bar on one row where the screen allows.
    const QRect screen = QGuiApplication::primaryScreen()
                             ? QGuiApplication::primaryScreen()->availableGeometry()
                             : QRect(0, 0, 1280, 800);
    const int menuWidth = m_menuRows->sizeHint().width() + 2 * 8;
    resize(qMin(qMax(1024, menuWidth), screen.width() * 96 / 100), qMin(740, screen.height() * 9 / 10));
    setMinimumSize(480, 320);
    // Ctrl+O: another book. The menu is the book's table of contents and stays as it is.
    plat::addOpenCourseFolderAction(this, [] { plat::endProgram(); });
    // Ctrl+Shift+F: every page of the book searched; the page found opens here with the
    // word marked.
    plat::addBookSearchAction(this, [this](const QString& page, const QString& word) {
        openPage(page);
        m_pageView->highlightAfterLoad(word);
    });

    plat::placeCentredOnScreen(this);
}

void CatalogueWindow::openStartPage()
{
    // The reader goes on where the last run in this book left off.
    const QString folder = QDir::currentPath();
    const QString last = plat::rememberedPage(folder);
    if (!last.isEmpty()) {
        m_pageView->setCourseFolder(folder);
        m_pageView->navigate(last);
        return;
    }
    openPage(QString::fromLatin1(catalogue::StartPage));
}

void CatalogueWindow::openPage(const QString& page)
{
    const QString resolved = pagepath::addressFor(page);
    QString address = resolved;
    // Books are written on systems where letter case in file names does not matter; the
    // exact name is used when it is there, otherwise the one that differs only in case.
    if (!QFileInfo::exists(address)) {
        const QFileInfo info(address);
        if (info.isAbsolute()) address = plat::storedPath(info.path(), info.fileName());
    }
    const QFileInfo info(address);
    QString problem;
    if (!info.exists())
        problem = QStringLiteral("Не найдена страница учебника: %1").arg(QDir::toNativeSeparators(resolved));
    else if (info.isDir())
        problem = QStringLiteral("Вместо страницы учебника в папке лежит каталог: %1")
                      .arg(QDir::toNativeSeparators(address));
    if (problem.isEmpty()) {
        m_pageView->navigate(address);
        return;
    }
    // The engine's own error page is blank or English; the teacher needs the name of the
    // file to put back.
    m_pageView->showText(QStringLiteral("Страница учебника не открылась"),
                         problem + QStringLiteral("\n\nСообщите об этом учителю. Другие страницы учебника "
                                                  "открываются из меню."));
    throw plat::Error(problem);
}

void CatalogueWindow::runCommand(const catalogue::Item& item)
{
    switch (item.command) {
    case catalogue::Command::OpenPage:
        openPage(item.page);
        break;
    case catalogue::Command::AboutWindow:
        Q_EMIT aboutWindowRequested();
        break;
    case catalogue::Command::VideoWindow:
        Q_EMIT videoWindowRequested();
        break;
    case catalogue::Command::EntryScreen:
        Q_EMIT entryScreenRequested();
        break;
    case catalogue::Command::EndProgram:
        plat::endProgram();
        break;
    case catalogue::Command::Submenu:
    case catalogue::Command::Nothing:
        break;
    }
}

bool CatalogueWindow::onCloseRequested()
{
    // The entry screen, the application's main window, is hidden by now; a closed
    // catalogue would leave the program running with no window at all.
    plat::endProgram();
    return true;
}
