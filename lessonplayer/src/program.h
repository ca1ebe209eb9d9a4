#pragma once

#include "lessonstate.h"

#include <memory>

namespace plat {
class Dataset;
}
class FrameEditorWindow;
class JournalWindow;
class LessonWindow;
class ResultsWindow;
class SignInWindow;
class SplashWindow;

// One run of the lesson player: its state, the two tables its windows share, and the
// windows themselves, created hidden in the order the program relies on (the sign-in
// window before the lesson window, so the lesson can see that a sign-in is under way)
// and destroyed in reverse order. A failing creation step is reported and start-up goes on.
class LessonProgram
{
public:
    // How the windows are made: all at once, or the splash alone and the others once it is
    // on screen (the program's own start: its first window waits for no table or file).
    enum class Creation { AllAtOnce, SplashFirst };

    // With SplashFirst the windows after the splash are made by start(), once the splash
    // is shown, or at once when the splash leads on before then.
    explicit LessonProgram(Creation creation = Creation::AllAtOnce);
    ~LessonProgram();
    LessonProgram(const LessonProgram&) = delete;
    LessonProgram& operator=(const LessonProgram&) = delete;

    // Shows the splash, the program's main window: closing it ends the run.
    void start();

    LessonState& state() { return m_state; }
    plat::Dataset& frames() { return *m_frames; }
    plat::Dataset& studentRegister() { return *m_register; }

    SplashWindow& splashWindow() { return *m_splash; }
    SignInWindow& signInWindow() { return *m_signIn; }
    ResultsWindow& resultsWindow() { return *m_results; }
    LessonWindow& lessonWindow() { return *m_lesson; }
    FrameEditorWindow& frameEditorWindow() { return *m_editor; }
    JournalWindow& journalWindow() { return *m_journal; }

private:
    void createOtherWindows();

    LessonState m_state;
    std::unique_ptr<plat::Dataset> m_register;
    std::unique_ptr<plat::Dataset> m_frames;
    std::unique_ptr<SplashWindow> m_splash;
    std::unique_ptr<SignInWindow> m_signIn;
    std::unique_ptr<ResultsWindow> m_results;
    std::unique_ptr<LessonWindow> m_lesson;
    std::unique_ptr<FrameEditorWindow> m_editor;
    std::unique_ptr<JournalWindow> m_journal;
};
