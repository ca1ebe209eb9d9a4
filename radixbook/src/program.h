#pragma once

#include "focushistory.h"

#include <memory>

class HelpWindow;
class PracticeTestWindow;
class SplashWindow;
class TextbookWindow;
class TheoryTestWindow;

// The textbook's run: it creates every window once, hidden, owns them for the whole run
// and connects the hand-overs between them.
class TextbookProgram
{
public:
    TextbookProgram();
    // Frees the windows in the reverse order (tests run several programs in one process).
    ~TextbookProgram();
    TextbookProgram(const TextbookProgram&) = delete;
    TextbookProgram& operator=(const TextbookProgram&) = delete;

    // Sets the application title and creates every window once, hidden, in the order the
    // program relies on: the textbook window first (it is the main window because it is
    // first), then splash, help, theory test and practice test. Each window that reads
    // files reads them here; one that fails is reported, naming the file, and start-up
    // goes on with the next window. A window is reachable from the moment it is created,
    // also while an error box about a later file is up.
    void createWindows();
    // Creates and shows the splash, then creates the textbook window and the other windows
    // once it is on screen, and shows the textbook window, active, once its
    // page view has its engine (or after LongestWaitForEngineMs); the textbook window's
    // showing shows the splash, which stays above it.
    void start();
    static constexpr int LongestWaitForEngineMs = 2500;

    // Each null until it is created.
    TextbookWindow* textbookWindow() const { return m_textbookWindow.get(); }
    HelpWindow* helpWindow() const { return m_helpWindow.get(); }
    SplashWindow* splashWindow() const { return m_splashWindow.get(); }
    TheoryTestWindow* theoryTestWindow() const { return m_theoryTestWindow.get(); }
    PracticeTestWindow* practiceTestWindow() const { return m_practiceTestWindow.get(); }

private:
    void beginRun();
    void createTextbookWindow();
    void joinSplashToTextbook();
    void createOtherWindows();
    void showTextbookWindow();

    FocusHistory m_focusHistory;
    std::unique_ptr<TextbookWindow> m_textbookWindow;
    std::unique_ptr<HelpWindow> m_helpWindow;
    std::unique_ptr<SplashWindow> m_splashWindow;
    std::unique_ptr<TheoryTestWindow> m_theoryTestWindow;
    std::unique_ptr<PracticeTestWindow> m_practiceTestWindow;
};
