/*
 * Builds the textbook's main window and turns its buttons, radio buttons, menu items and F1 into
 * the opening of the test and help windows. A radio button triggers the matching menu action, the
 * action's check mark records the choice, and one method opens whatever is marked and clears the
 * mark. The start page is loaded by a separate call after construction, and that call throws when
 * the page cannot be used. The window starts fully transparent, so it can be on screen unseen
 * until its opacity is raised. Showing it from the program also shows Zastavka, and closing it
 * asks the user before the program ends.
 */
#include "mainwindow.h"

#include "decorations.h"
#include "helpwindow.h"
#include "practicetestwindow.h"
#include "program.h"
#include "splashwindow.h"
#include "testwindowlook.h"
#include "theorytestwindow.h"

#include "app/application.h"
#include "app/error.h"
#include "app/guard.h"
#include "app/messages.h"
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

// The constructor does not set this pointer, so it stays null until the code that creates the
// window assigns it.
TGlavnaya* Glavnaya = nullptr;

namespace {
// A bare file name, looked up in the current directory. It holds Cyrillic letters, so it has to be
// converted with fromUtf8 before it joins a path.
const char* const StartPage = "Здравствуйте.htm";

// A plain child widget does not paint the Window colour of its palette by itself;
// autoFillBackground makes it do so. Without it the colour set here would not show on the panels.
void fillBackground(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}
} // namespace

TGlavnaya::TGlavnaya(QWidget* parent) : plat::Form(parent)
{
    setObjectName(QStringLiteral("Glavnaya"));
    setWindowTitle(QStringLiteral("Тестирование"));
    // Close and minimize boxes, no maximize box: the window always fills the work area.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    fillBackground(this, look::infoBackground());
    // Opacity 0 from the start: the window can be shown and laid out without being seen until a
    // larger value is set.
    setAlphaBlendValue(0);

    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    Tests = MainMenu1->addMenu(QStringLiteral("Проверь себя!"));
    Tests->setObjectName(QStringLiteral("Tests"));
    Test_teor = Tests->addAction(QStringLiteral("Проверим знание теории"));
    Test_teor->setObjectName(QStringLiteral("Test_teor"));
    // The check mark is how the choice reaches OpenCheckedWindow. An item that is not checkable
    // would never report isChecked(), and its window would not open.
    Test_teor->setCheckable(true);
    Test_pr = Tests->addAction(QStringLiteral("Практические упражнения"));
    Test_pr->setObjectName(QStringLiteral("Test_pr"));
    Test_pr->setCheckable(true);

    Help = new QMenu(QStringLiteral("Справка"), this);
    Help->setObjectName(QStringLiteral("Help"));
    Spravka = Help->addAction(QStringLiteral("Вызов справки"));
    Spravka->setObjectName(QStringLiteral("Spravka"));
    Spravka->setCheckable(true);
    Spravka->setShortcut(QKeySequence(Qt::Key_F1));
    // The menu is not in the menu bar, so the item lives on the window itself: an
    // application-wide shortcut of a visible window answers F1 in every window of the
    // program, and Qt leaves it alone while a modal message is up.
    Spravka->setShortcutContext(Qt::ApplicationShortcut);
    addAction(Spravka);

    auto* pageArea = new QWidget(this);
    auto* pageGrid = new QGridLayout(pageArea);
    pageGrid->setContentsMargins(0, 0, 0, 0);

    WebBrowser1 = new plat::WebView(pageArea);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    WebBrowser1->setAccessibleName(QStringLiteral("Страница учебника"));
    pageGrid->addWidget(WebBrowser1, 0, 0);

    Panel4 = new QWidget(pageArea);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    fillBackground(Panel4, look::infoBackground());
    // Same grid cell as the page view. Panel4 is created later and so lies on top: showing it
    // covers the page, hiding it uncovers the page, and neither changes the layout.
    pageGrid->addWidget(Panel4, 0, 0);
    auto* panel4Layout = new QVBoxLayout(Panel4);
    panel4Layout->setContentsMargins(0, 0, 0, 0);

    Panel6 = new QFrame(Panel4);
    Panel6->setObjectName(QStringLiteral("Panel6"));
    Panel6->setAccessibleName(QStringLiteral("Проверь себя"));
    Panel6->setFrameShape(QFrame::Box);
    Panel6->setLineWidth(1);
    fillBackground(Panel6, look::cream());
    panel4Layout->addWidget(Panel6);

    QFont big = font();
    big.setPixelSize(22);
    Label2 = new QLabel(QStringLiteral("Проверь себя!"), Panel6);
    Label2->setObjectName(QStringLiteral("Label2"));
    QFont heading = big;
    heading.setBold(true);
    heading.setPixelSize(32);
    Label2->setFont(heading);
    Label2->setAlignment(Qt::AlignCenter);

    // The two radio buttons share the parent Panel6, which makes them exclusive. Neither is
    // checked at the start.
    RadioButton6 = new QRadioButton(QStringLiteral("Проверим знание теории"), Panel6);
    RadioButton6->setObjectName(QStringLiteral("RadioButton6"));
    RadioButton6->setFont(big);
    RadioButton7 = new QRadioButton(QStringLiteral("Практические упражнения"), Panel6);
    RadioButton7->setObjectName(QStringLiteral("RadioButton7"));
    RadioButton7->setFont(big);
    testlook::enlargeIndicator(RadioButton6, 22);
    testlook::enlargeIndicator(RadioButton7, 22);

    BackButton = new QPushButton(QStringLiteral("Вернуться к учебнику"), Panel6);
    BackButton->setObjectName(QStringLiteral("BackButton"));
    BackButton->setCursor(Qt::PointingHandCursor);
    BackButton->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    QFont backFont = font();
    backFont.setPixelSize(18);
    BackButton->setFont(backFont);
    BackButton->setMinimumHeight(44);

    auto* choices = new QVBoxLayout;
    choices->setSpacing(18);
    choices->addWidget(Label2);
    choices->addSpacing(16);
    choices->addWidget(RadioButton6);
    choices->addWidget(RadioButton7);
    choices->addSpacing(24);
    choices->addWidget(BackButton, 0, Qt::AlignLeft);
    auto* centring = new QGridLayout(Panel6);
    centring->addLayout(choices, 1, 1);
    // The choices sit in the middle cell and the empty rows share the spare height 1 to 2: of 300
    // spare pixels, 100 go above and 200 below. The side columns share theirs equally.
    centring->setRowStretch(0, 1);
    centring->setRowStretch(2, 2);
    centring->setColumnStretch(0, 1);
    centring->setColumnStretch(2, 1);
    // An explicit hide keeps the panel hidden when the window itself is shown; it stays so until
    // BitBtn4Click shows it.
    Panel4->hide();

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    // Room for the 50 pixel buttons and the layout's margins of 8 above and below: 66 of the 81
    // pixels. Larger buttons or margins need a larger height here.
    Panel1->setFixedHeight(81);
    Panel1->setFrameShape(QFrame::StyledPanel);
    fillBackground(Panel1, look::infoBackground());
    QFont buttonFont = font();
    buttonFont.setPixelSize(18);
    buttonFont.setBold(true);
    BitBtn4 = new QPushButton(look::checkYourselfIcon(), QStringLiteral("Проверь себя"), Panel1);
    BitBtn4->setObjectName(QStringLiteral("BitBtn4"));
    BitBtn4->setCursor(Qt::PointingHandCursor);
    BitBtn4->setIconSize(QSize(32, 32));
    BitBtn4->setFont(buttonFont);
    BitBtn4->setMinimumSize(220, 50);
    BitBtn4->setDefault(true); // drawn as the default; Enter is handled in keyPressEvent
    BitBtn1 = new QPushButton(look::exitIcon(), QStringLiteral("ВЫХОД"), Panel1);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setIconSize(QSize(32, 32));
    BitBtn1->setFont(buttonFont);
    BitBtn1->setMinimumSize(160, 50);
    auto* bar = new QHBoxLayout(Panel1);
    bar->setContentsMargins(16, 8, 16, 8);
    bar->addWidget(BitBtn4);
    bar->addStretch(1);
    bar->addWidget(BitBtn1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(MainMenu1);
    // The stretch of 1 gives the page area all the height that the menu bar and the fixed Panel1
    // leave.
    layout->addWidget(pageArea, 1);
    layout->addWidget(Panel1);

    setTabOrder(BitBtn4, BitBtn1);

    // An exception must not leave a slot called by Qt, so each handler connected here goes through
    // plat::guard.
    connect(BitBtn1, &QPushButton::clicked, this, plat::guard([this] { BitBtn1Click(); }));
    connect(BitBtn4, &QPushButton::clicked, this, plat::guard([this] { BitBtn4Click(); }));
    connect(BackButton, &QPushButton::clicked, this, plat::guard([this] { BackButtonClick(); }));
    // Every choice opens its test, the one already selected too: after a test the student
    // chooses it again to retake it. A click, Space and the arrow keys all click.
    connect(RadioButton6, &QRadioButton::clicked, this, plat::guard([this] { RadioButton6Click(); }));
    connect(RadioButton7, &QRadioButton::clicked, this, plat::guard([this] { RadioButton7Click(); }));
    // QAction toggles a check item's mark before it emits triggered, as the menu did.
    connect(Test_teor, &QAction::triggered, this, plat::guard([this] { Test_teorClick(); }));
    connect(Test_pr, &QAction::triggered, this, plat::guard([this] { Test_prClick(); }));
    connect(Spravka, &QAction::triggered, this, plat::guard([this] { SpravkaClick(); }));

    // Fill the work area of the screen; the maximized state keeps it so under a window
    // manager, the geometry does where there is none.
    if (QScreen* s = screen()) setGeometry(s->availableGeometry());
    setWindowState(Qt::WindowMaximized);
}

// Keeps the whole number beside the opacity, so that AlphaBlendValue returns exactly what was set.
// The divisor must stay a floating-point number: 51 gives 0.2, while an integer division would
// give 0 for everything below 255.
void TGlavnaya::setAlphaBlendValue(quint8 value)
{
    m_alpha = value;
    setWindowOpacity(value / 255.0);
}

// Runs apart from the constructor, so that a failure leaves a complete window whose tests and help
// can still be used. The page is checked before navigating, and the first check that fails
// supplies the message.
void TGlavnaya::FormCreate()
{
    // The directory is read at the moment the page is opened; the program never changes it.
    const QString page = QDir::currentPath() + QDir::separator() + QString::fromUtf8(StartPage);
    const QFileInfo info(page);
    const QString shown = QDir::toNativeSeparators(page);
    QString problem;
    // The order matters: a missing path is neither a directory nor readable, so testing existence
    // first gives the message that fits.
    if (!info.exists())
        problem = QStringLiteral("Не найдена начальная страница учебника: %1").arg(shown);
    else if (info.isDir())
        problem = QStringLiteral("Вместо начальной страницы учебника в папке лежит каталог: %1").arg(shown);
    else if (!info.isReadable())
        problem = QStringLiteral("Не удалось открыть начальную страницу учебника: %1").arg(shown);
    if (problem.isEmpty()) {
        WebBrowser1->navigate(page);
        return;
    }
    // In place of the browser's own error page, which speaks English.
    WebBrowser1->showText(QStringLiteral("Страница учебника не открылась"),
                          problem + QStringLiteral("\n\nСообщите об этом учителю. Тесты и справка работают."));
    // Thrown last, when the page area already shows the explanation, so the caller can report the
    // same problem.
    throw plat::Error(problem);
}

// Runs at each show made by the program, not just the first, and needs Zastavka to be created by
// then.
void TGlavnaya::FormShow()
{
    ::Zastavka->show();
}

void TGlavnaya::showEvent(QShowEvent* event)
{
    plat::Form::showEvent(event);
    // Coming back from the task bar is a spontaneous show; only the program's own show counts.
    if (!event->spontaneous()) plat::guarded([this] { FormShow(); });
}

void TGlavnaya::keyPressEvent(QKeyEvent* event)
{
    // "Проверь себя" is the window's default button. The page view keeps the keys it
    // handles itself; only what it leaves comes here.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter presses the push button that has the focus, for example BackButton. A radio button
        // is not a QPushButton, so Enter on one clicks BitBtn4 instead. The visibility test keeps
        // a button on the hidden panel from being pressed.
        if (auto* button = qobject_cast<QPushButton*>(focusWidget()); button && button->isVisible())
            button->click();
        else
            BitBtn4->click();
        return;
    }
    plat::Form::keyPressEvent(event);
}

// Only moves the focus to a choice: setting the focus emits no click, so no test opens until the
// student chooses one.
void TGlavnaya::BitBtn4Click()
{
    Panel4->show();
    Panel6->show();
    // Returns to the practice test if it was chosen last; with nothing checked yet, RadioButton6
    // gets the focus.
    QRadioButton* choice = RadioButton7->isChecked() ? RadioButton7 : RadioButton6;
    choice->setFocus(Qt::OtherFocusReason);
}

// The focused button may be on the panel being hidden, so the focus is given to BitBtn4. The
// checked radio button keeps its mark for the next time the panel opens.
void TGlavnaya::BackButtonClick()
{
    Panel4->hide();
    BitBtn4->setFocus(Qt::OtherFocusReason);
}

// Triggers the action instead of opening the window directly: trigger() flips the mark to checked
// and then emits triggered, which leads to Test_teorClick. This relies on the mark being clear
// beforehand; a mark left set would be flipped off and nothing would open.
void TGlavnaya::RadioButton6Click()
{
    Test_teor->trigger();
}

void TGlavnaya::RadioButton7Click()
{
    Test_pr->trigger();
}

void TGlavnaya::Test_teorClick()
{
    OpenCheckedWindow();
}

void TGlavnaya::Test_prClick()
{
    OpenCheckedWindow();
}

void TGlavnaya::SpravkaClick()
{
    OpenCheckedWindow();
}

// Shared by the three menu handlers; the marks alone decide what opens. The tests are independent,
// so two marked items would both be served, in this order.
void TGlavnaya::OpenCheckedWindow()
{
    if (Test_teor->isChecked()) {
        ::Test_T->showActive();
        // Clearing the mark makes the next trigger set it again. setChecked emits toggled but not
        // triggered, so this does not call the handler a second time.
        Test_teor->setChecked(false);
    }
    if (Test_pr->isChecked()) {
        ::Test_P->showActive();
        Test_pr->setChecked(false);
    }
    // Two things share this name: the member is the menu action, and the one with the leading ::
    // is the global window. Without the :: the call would go to the action.
    if (Spravka->isChecked()) {
        ::Spravka->showActive();
        Spravka->setChecked(false);
    }
}

// Only asks the window to close; ending the program is left to onCloseRequested, behind its
// question.
void TGlavnaya::BitBtn1Click()
{
    close();
}

// Any answer but Ok returns false before endProgram is reached, so declining leaves the program
// running.
bool TGlavnaya::onCloseRequested()
{
    plat::MessageRequest question;
    question.caption = plat::applicationTitle();
    question.text = QStringLiteral("Вы действительно хотите выйти из программы?");
    question.icon = QMessageBox::NoIcon;
    question.buttons = QMessageBox::Ok | QMessageBox::Cancel;
    if (plat::showMessage(this, question) != QMessageBox::Ok) return false;
    plat::endProgram();
    return true;
}

void TGlavnaya::onActivated()
{
    program::noteActivated(this);
}
