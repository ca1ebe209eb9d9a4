#include "program.h"

#include "frameeditorwindow.h"
#include "journalwindow.h"
#include "lessonwindow.h"
#include "paradoxconversion.h"
#include "resultswindow.h"
#include "signinwindow.h"
#include "splashwindow.h"

#include "app/guard.h"
#include "app/startup.h"
#include "data/dataset.h"

#include <QDir>

LessonProgram::LessonProgram(Creation creation)
    : m_register(std::make_unique<plat::Dataset>()), m_frames(std::make_unique<plat::Dataset>())
{
    plat::Form::resetActiveForm();
    m_splash = std::make_unique<SplashWindow>();
    QObject::connect(m_splash.get(), &SplashWindow::finished, m_splash.get(), [this] {
        createOtherWindows();
        m_signIn->showActive();
    });
    if (creation == Creation::AllAtOnce) createOtherWindows();
}

void LessonProgram::createOtherWindows()
{
    if (m_signIn) return;
    // A lesson folder from the Windows era has Paradox tables: they become SQLite here,
    // before any window opens a store.
    plat::guarded([this] { paradoxconversion::convertAtStart(QDir::currentPath(), m_splash.get()); });
    m_signIn = std::make_unique<SignInWindow>(m_state, *m_register);
    plat::guarded([this] { m_signIn->openRegister(); });
    m_results = std::make_unique<ResultsWindow>(m_state, *m_register, *m_frames);
    m_lesson = std::make_unique<LessonWindow>(m_state, *m_frames, *m_register);
    plat::guarded([this] { m_lesson->openFrames(); });
    m_editor = std::make_unique<FrameEditorWindow>(*m_frames);
    m_journal = std::make_unique<JournalWindow>(*m_register);

    // Each window hands over to the next one through the owner.
    QObject::connect(m_signIn.get(), &SignInWindow::finished, m_lesson.get(), &plat::Form::showActive);
    QObject::connect(m_lesson.get(), &LessonWindow::lessonFinished, m_results.get(), &plat::Form::showActive);
    QObject::connect(m_lesson.get(), &LessonWindow::editorRequested, m_editor.get(),
                     &FrameEditorWindow::showForTeacher);
    QObject::connect(m_results.get(), &ResultsWindow::journalRequested, m_journal.get(), [this] {
        m_journal->show();
        m_journal->raise();
    });
    QObject::connect(m_results.get(), &ResultsWindow::runEnding, m_lesson.get(), &QWidget::close);
}

LessonProgram::~LessonProgram()
{
    // A table dies right after the window it was opened by, as the windows' own tables did.
    m_journal.reset();
    m_editor.reset();
    m_lesson.reset();
    // The frame table goes after the lesson window, which opened it, and after the editor, which
    // also holds a reference to it.
    m_frames.reset();
    m_results.reset();
    m_signIn.reset();
    m_register.reset();
    m_splash.reset();
}

void LessonProgram::start()
{
    m_splash->showActive();
    plat::whenWindowsShown(m_splash.get(), [this] { createOtherWindows(); });
}
