#include "textbookwindow.h"

#include "coursefiles.h"
#include "decorations.h"
#include "focushistory.h"
#include "testwindowlook.h"

#include "app/application.h"
#include "app/coursefolder.h"
#include "app/error.h"
#include "app/guard.h"
#include "app/messages.h"
#include "search/booksearchwindow.h"
#include "web/findbar.h"
#include "web/pagetools.h"
#include "web/readingsettings.h"
#include "web/webview.h"

#include <QAction>
#include <QBoxLayout>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QToolBar>

namespace {
// Changes one role in a copy of the widget's palette, so its other colours stay. A child widget
// does not paint its Window colour by default, which is why the automatic fill is switched on too.
void fillBackground(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}
} // namespace

TextbookWindow::TextbookWindow(FocusHistory& focusHistory, QWidget* parent)
    : plat::Form(parent), m_focusHistory(focusHistory)
{
    setObjectName(QStringLiteral("textbookWindow"));
    setWindowTitle(QStringLiteral("Тестирование"));
    // Close and minimize boxes, no maximize box: the window always fills the work area.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    fillBackground(this, look::infoBackground());
    setOpacityLevel(0);

    m_menuBar = new QMenuBar(this);
    m_menuBar->setObjectName(QStringLiteral("menuBar"));
    m_testsMenu = m_menuBar->addMenu(QStringLiteral("Проверь себя!"));
    m_testsMenu->setObjectName(QStringLiteral("testsMenu"));
    m_theoryTestAction = m_testsMenu->addAction(QStringLiteral("Проверим знание теории"));
    m_theoryTestAction->setObjectName(QStringLiteral("theoryTestAction"));
    m_theoryTestAction->setCheckable(true);
    m_practiceTestAction = m_testsMenu->addAction(QStringLiteral("Практические упражнения"));
    m_practiceTestAction->setObjectName(QStringLiteral("practiceTestAction"));
    m_practiceTestAction->setCheckable(true);

    // Another textbook folder: the tests store nothing, so the program ends at once and
    // starts again there.
    m_courseMenu = m_menuBar->addMenu(QStringLiteral("Курс"));
    m_courseMenu->setObjectName(QStringLiteral("courseMenu"));
    m_courseMenu->addAction(plat::addOpenCourseFolderAction(this, [] { plat::endProgram(); }));
    // Ctrl+Shift+F: every page of the course searched; the page found opens here with the
    // word marked, in place of the tests panel if it was up.
    m_courseMenu->addAction(plat::addBookSearchAction(this, [this](const QString& page, const QString& word) {
        if (!m_testsPanel->isHidden()) backToPages();
        m_pageView->navigate(QDir::current().absoluteFilePath(page));
        m_pageView->highlightAfterLoad(word);
    }));

    m_helpMenu = new QMenu(QStringLiteral("Справка"), this);
    m_helpMenu->setObjectName(QStringLiteral("helpMenu"));
    m_helpAction = m_helpMenu->addAction(QStringLiteral("Вызов справки"));
    m_helpAction->setObjectName(QStringLiteral("helpAction"));
    m_helpAction->setCheckable(true);
    m_helpAction->setShortcut(QKeySequence(Qt::Key_F1));
    // The menu is not in the menu bar, so the item lives on the window itself: an
    // application-wide shortcut of a visible window answers F1 in every window of the
    // program, and Qt leaves it alone while a modal message is up.
    m_helpAction->setShortcutContext(Qt::ApplicationShortcut);
    addAction(m_helpAction);

    auto* pageArea = new QWidget(this);
    auto* pageGrid = new QGridLayout(pageArea);
    pageGrid->setContentsMargins(0, 0, 0, 0);

    m_pageView = new plat::WebView(pageArea);
    m_pageView->setObjectName(QStringLiteral("pageView"));
    m_pageView->setAccessibleName(QStringLiteral("Страница учебника"));
    // Back, forward, find, size and print above the page, the find bar below it; the tests
    // panel covers all three.
    m_pageTools = new plat::PageTools(m_pageView, this);
    m_pageTools->rememberPagesOf(QDir::currentPath());
    m_pageTools->toolBar()->setParent(pageArea);
    m_pageTools->findBar()->setParent(pageArea);
    pageGrid->addWidget(m_pageTools->toolBar(), 0, 0);
    pageGrid->addWidget(m_pageView, 1, 0);
    pageGrid->addWidget(m_pageTools->findBar(), 2, 0);
    pageGrid->setRowStretch(1, 1);

    m_testsPanel = new QWidget(pageArea);
    m_testsPanel->setObjectName(QStringLiteral("testsPanel"));
    fillBackground(m_testsPanel, look::infoBackground());
    pageGrid->addWidget(m_testsPanel, 0, 0, 3, 1);
    auto* panelLayout = new QVBoxLayout(m_testsPanel);
    panelLayout->setContentsMargins(0, 0, 0, 0);

    m_testsFrame = new QFrame(m_testsPanel);
    m_testsFrame->setObjectName(QStringLiteral("testsFrame"));
    m_testsFrame->setAccessibleName(QStringLiteral("Проверь себя"));
    m_testsFrame->setFrameShape(QFrame::Box);
    m_testsFrame->setLineWidth(1);
    fillBackground(m_testsFrame, look::cream());
    panelLayout->addWidget(m_testsFrame);

    QFont big = font();
    big.setPixelSize(22);
    m_testsHeading = new QLabel(QStringLiteral("Проверь себя!"), m_testsFrame);
    m_testsHeading->setObjectName(QStringLiteral("testsHeading"));
    QFont heading = big;
    heading.setBold(true);
    heading.setPixelSize(32);
    m_testsHeading->setFont(heading);
    m_testsHeading->setAlignment(Qt::AlignCenter);

    m_theoryChoice = new QRadioButton(QStringLiteral("Проверим знание теории"), m_testsFrame);
    m_theoryChoice->setObjectName(QStringLiteral("theoryChoice"));
    m_theoryChoice->setFont(big);
    m_practiceChoice = new QRadioButton(QStringLiteral("Практические упражнения"), m_testsFrame);
    m_practiceChoice->setObjectName(QStringLiteral("practiceChoice"));
    m_practiceChoice->setFont(big);
    testlook::enlargeIndicator(m_theoryChoice, 22);
    testlook::enlargeIndicator(m_practiceChoice, 22);

    m_backButton = new QPushButton(QStringLiteral("Вернуться к учебнику"), m_testsFrame);
    m_backButton->setObjectName(QStringLiteral("backButton"));
    m_backButton->setCursor(Qt::PointingHandCursor);
    m_backButton->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    QFont backFont = font();
    backFont.setPixelSize(18);
    m_backButton->setFont(backFont);
    m_backButton->setMinimumHeight(44);

    auto* choices = new QVBoxLayout;
    choices->setSpacing(18);
    choices->addWidget(m_testsHeading);
    choices->addSpacing(16);
    choices->addWidget(m_theoryChoice);
    choices->addWidget(m_practiceChoice);
    choices->addSpacing(24);
    choices->addWidget(m_backButton, 0, Qt::AlignLeft);
    auto* centring = new QGridLayout(m_testsFrame);
    centring->addLayout(choices, 1, 1);
    centring->setRowStretch(0, 1);
    centring->setRowStretch(2, 2);
    centring->setColumnStretch(0, 1);
    centring->setColumnStretch(2, 1);
    m_testsPanel->hide();

    m_buttonBar = new QFrame(this);
    m_buttonBar->setObjectName(QStringLiteral("buttonBar"));
    m_buttonBar->setFixedHeight(81);
    m_buttonBar->setFrameShape(QFrame::StyledPanel);
    fillBackground(m_buttonBar, look::infoBackground());
    QFont buttonFont = font();
    buttonFont.setPixelSize(18);
    buttonFont.setBold(true);
    m_checkYourselfButton =
        new QPushButton(look::checkYourselfIcon(), QStringLiteral("Проверь себя"), m_buttonBar);
    m_checkYourselfButton->setObjectName(QStringLiteral("checkYourselfButton"));
    m_checkYourselfButton->setCursor(Qt::PointingHandCursor);
    m_checkYourselfButton->setIconSize(QSize(32, 32));
    m_checkYourselfButton->setFont(buttonFont);
    m_checkYourselfButton->setMinimumSize(220, 50);
    m_checkYourselfButton->setDefault(true); // drawn as the default; Enter is handled in keyPressEvent
    m_exitButton = new QPushButton(look::exitIcon(), QStringLiteral("ВЫХОД"), m_buttonBar);
    m_exitButton->setObjectName(QStringLiteral("exitButton"));
    m_exitButton->setIconSize(QSize(32, 32));
    m_exitButton->setFont(buttonFont);
    m_exitButton->setMinimumSize(160, 50);
    auto* bar = new QHBoxLayout(m_buttonBar);
    bar->setContentsMargins(16, 8, 16, 8);
    bar->addWidget(m_checkYourselfButton);
    bar->addStretch(1);
    bar->addWidget(m_exitButton);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(m_menuBar);
    layout->addWidget(pageArea, 1);
    layout->addWidget(m_buttonBar);

    setTabOrder(m_checkYourselfButton, m_exitButton);

    connect(m_exitButton, &QPushButton::clicked, this, plat::guard([this] { close(); }));
    connect(m_checkYourselfButton, &QPushButton::clicked, this, plat::guard([this] { showTestsPanel(); }));
    connect(m_backButton, &QPushButton::clicked, this, plat::guard([this] { backToPages(); }));
    // Every choice opens its test, the one already selected too: after a test the student
    // chooses it again to retake it. A click, Space and the arrow keys all click.
    connect(m_theoryChoice, &QRadioButton::clicked, this,
            plat::guard([this] { m_theoryTestAction->trigger(); }));
    connect(m_practiceChoice, &QRadioButton::clicked, this,
            plat::guard([this] { m_practiceTestAction->trigger(); }));
    // QAction toggles a check item's mark before it emits triggered, as the menu did.
    for (QAction* item : {m_theoryTestAction, m_practiceTestAction, m_helpAction})
        connect(item, &QAction::triggered, this, plat::guard([this] { openCheckedWindows(); }));

    // Fill the work area of the screen; the maximized state keeps it so under a window
    // manager, the geometry does where there is none.
    if (QScreen* s = screen()) setGeometry(s->availableGeometry());
    setWindowState(Qt::WindowMaximized);
}

// Maps the byte to Qt's range of 0.0 to 1.0, so 51 becomes 0.2 and 255 becomes 1.0. The byte is
// kept as well, because the splash works out its next step from opacityLevel().
void TextbookWindow::setOpacityLevel(quint8 value)
{
    m_opacityLevel = value;
    setWindowOpacity(value / 255.0);
}

void TextbookWindow::openStartPage()
{
    // The student goes on where the last run in this folder left off.
    const QString last = plat::rememberedPage(QDir::currentPath());
    if (!last.isEmpty()) {
        m_pageView->setCourseFolder(QDir::currentPath());
        m_pageView->navigate(last);
        return;
    }
    // The directory is read at the moment the page is opened; the program never changes it.
    const QString page = QDir::currentPath() + QDir::separator() + coursefiles::StartPage;
    const QFileInfo info(page);
    const QString shown = QDir::toNativeSeparators(page);
    QString problem;
    if (!info.exists())
        problem = QStringLiteral("Не найдена начальная страница учебника: %1").arg(shown);
    else if (info.isDir())
        problem = QStringLiteral("Вместо начальной страницы учебника в папке лежит каталог: %1").arg(shown);
    else if (!info.isReadable())
        problem = QStringLiteral("Не удалось открыть начальную страницу учебника: %1").arg(shown);
    if (problem.isEmpty()) {
        m_pageView->navigate(page);
        return;
    }
    // In place of the browser's own error page, which speaks English.
    m_pageView->showText(QStringLiteral("Страница учебника не открылась"),
                         problem + QStringLiteral("\n\nСообщите об этом учителю. Тесты и справка работают."));
    throw plat::Error(problem);
}

void TextbookWindow::showEvent(QShowEvent* event)
{
    plat::Form::showEvent(event);
    // Coming back from the task bar is a spontaneous show; only the program's own show counts.
    if (!event->spontaneous()) plat::guarded([this] { Q_EMIT shown(); });
}

void TextbookWindow::keyPressEvent(QKeyEvent* event)
{
    // "Проверь себя" is the window's default button. The page view keeps the keys it
    // handles itself; only what it leaves comes here.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // A focused push button takes Enter for itself, so Enter on "ВЫХОД" asks about leaving. A
        // radio button is no QPushButton, so the cast gives null and Enter there clicks "Проверь
        // себя", not the test.
        if (auto* button = qobject_cast<QPushButton*>(focusWidget()); button && button->isVisible())
            button->click();
        else
            m_checkYourselfButton->click();
        return;
    }
    plat::Form::keyPressEvent(event);
}

void TextbookWindow::showTestsPanel()
{
    m_pageTools->setEnabled(false);
    m_testsPanel->show();
    m_testsFrame->show();
    QRadioButton* choice = m_practiceChoice->isChecked() ? m_practiceChoice : m_theoryChoice;
    choice->setFocus(Qt::OtherFocusReason);
}

void TextbookWindow::backToPages()
{
    m_testsPanel->hide();
    m_pageTools->setEnabled(true);
    m_checkYourselfButton->setFocus(Qt::OtherFocusReason);
}

// Runs after any of the three actions is triggered. For a click on the theory choice, trigger()
// turns the mark from off to on, this emits theoryTestRequested, and the mark goes off again.
void TextbookWindow::openCheckedWindows()
{
    if (m_theoryTestAction->isChecked()) {
        Q_EMIT theoryTestRequested();
        // Without this the next trigger would turn the mark off instead of on, and every second
        // choice would open nothing. setChecked emits toggled but not triggered, so this method is
        // not called again.
        m_theoryTestAction->setChecked(false);
    }
    if (m_practiceTestAction->isChecked()) {
        Q_EMIT practiceTestRequested();
        m_practiceTestAction->setChecked(false);
    }
    if (m_helpAction->isChecked()) {
        Q_EMIT helpRequested();
        m_helpAction->setChecked(false);
    }
}

bool TextbookWindow::onCloseRequested()
{
    plat::MessageRequest question;
    question.caption = plat::applicationTitle();
    question.text = QStringLiteral("Вы действительно хотите выйти из программы?");
    question.icon = QMessageBox::NoIcon;
    question.buttons = QMessageBox::Ok | QMessageBox::Cancel;
    // Anything but Ok counts as a refusal, and false keeps the window open. The program is told to
    // end only after consent, before the close is allowed.
    if (plat::showMessage(this, question) != QMessageBox::Ok) return false;
    plat::endProgram();
    return true;
}

void TextbookWindow::onActivated()
{
    // Reports the activation to the focus history that the test windows also use; they hand the
    // focus back through it when they close.
    m_focusHistory.noteActivated(this);
}
