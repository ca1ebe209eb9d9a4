#include "program.h"

#include "helpwindow.h"
#include "practicetestwindow.h"
#include "splashwindow.h"
#include "textbookwindow.h"
#include "theorytestwindow.h"

#include "app/guard.h"
#include "app/messages.h"
#include "app/startup.h"
#include "web/webview.h"

#include <QTimer>

TextbookProgram::TextbookProgram() = default;

void TextbookProgram::createWindows()
{
    beginRun();
    createTextbookWindow();
    // The splash's timer runs from here on, also behind an error box about a later file.
    m_splashWindow = std::make_unique<SplashWindow>();
    joinSplashToTextbook();
    createOtherWindows();
}

void TextbookProgram::beginRun()
{
    plat::setApplicationTitle(QStringLiteral("Тестирование"));
    plat::Form::resetActiveForm();
}

void TextbookProgram::createTextbookWindow()
{
    m_textbookWindow = std::make_unique<TextbookWindow>(m_focusHistory);
    m_focusHistory.setMainWindow(m_textbookWindow.get());
    plat::guarded([this] { m_textbookWindow->openStartPage(); });
}

void TextbookProgram::joinSplashToTextbook()
{
    m_splashWindow->fadeInto(*m_textbookWindow);
    QObject::connect(m_textbookWindow.get(), &TextbookWindow::shown, m_splashWindow.get(),
                     &SplashWindow::show);
}

void TextbookProgram::createOtherWindows()
{
    if (m_helpWindow) return;
    m_helpWindow = std::make_unique<HelpWindow>(m_focusHistory);
    plat::guarded([this] { m_helpWindow->loadHelpText(); });
    QObject::connect(m_textbookWindow.get(), &TextbookWindow::helpRequested, m_helpWindow.get(),
                     &HelpWindow::showActive);

    m_theoryTestWindow = std::make_unique<TheoryTestWindow>(m_focusHistory);
    plat::guarded([this] { m_theoryTestWindow->loadQuestions(); });
    QObject::connect(m_textbookWindow.get(), &TextbookWindow::theoryTestRequested, m_theoryTestWindow.get(),
                     &TheoryTestWindow::showActive);

    m_practiceTestWindow = std::make_unique<PracticeTestWindow>(m_focusHistory);
    plat::guarded([this] { m_practiceTestWindow->loadQuestions(); });
    QObject::connect(m_textbookWindow.get(), &TextbookWindow::practiceTestRequested,
                     m_practiceTestWindow.get(), &PracticeTestWindow::showActive);
}

TextbookProgram::~TextbookProgram()
{
    m_practiceTestWindow.reset();
    m_theoryTestWindow.reset();
    m_splashWindow.reset();
    m_helpWindow.reset();
    m_textbookWindow.reset();
}

void TextbookProgram::start()
{
    // The splash is the first window; the textbook window, which it fades into, and the
    // others are made once it is on screen. The page view's engine loads in the
    // background from then on; the textbook window is shown, behind the splash, when its
    // page view has its engine, so that it appears once, with its page. Should the engine
    // take longer than the first part of the fade, the window does not wait for it.
    beginRun();
    m_splashWindow = std::make_unique<SplashWindow>();
    m_splashWindow->show();
    plat::whenWindowsShown(m_splashWindow.get(), [this] {
        createTextbookWindow();
        joinSplashToTextbook();
        createOtherWindows();
        plat::WebView* pageView = m_textbookWindow->pageView();
        if (!pageView->isWaitingForEngine()) {
            showTextbookWindow();
            return;
        }
        QObject::connect(pageView, &plat::WebView::engineReady, m_textbookWindow.get(),
                         [this] { showTextbookWindow(); }, Qt::SingleShotConnection);
        QTimer::singleShot(LongestWaitForEngineMs, m_textbookWindow.get(), [this] { showTextbookWindow(); });
    });
}

void TextbookProgram::showTextbookWindow()
{
    if (m_textbookWindow->isVisible()) return;
    createOtherWindows();
    m_textbookWindow->showActive();
    if (m_splashWindow->isVisible()) m_splashWindow->raise();
}
