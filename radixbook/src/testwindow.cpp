#include "testwindow.h"

#include "focushistory.h"
#include "testwindowlook.h"

#include "app/guard.h"
#include "app/widgets.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>

TestWindow::TestWindow(const Look& look, FocusHistory& focusHistory, QWidget* parent)
    : plat::Form(parent), m_focusHistory(focusHistory)
{
    setObjectName(look.name);
    setWindowTitle(look.title);
    testlook::prepareTestWindow(this, look.background);

    m_startButton = testlook::startButton(this);
    m_heading = testlook::boldLabel(look.heading, 22, this);
    m_heading->setObjectName(QStringLiteral("heading"));
    m_questionDisplay = testlook::questionDisplay(look.questionPixels, this);
    m_picture = testlook::decoration(look.picture, this);
    m_hint = testlook::boldLabel(look.hint, 18, this);
    m_hint->setObjectName(QStringLiteral("hint"));
}

void TestWindow::placeAnswers(QBoxLayout* answers, QPushButton* nextButton)
{
    m_nextButton = nextButton;
    auto* grid = testlook::testGrid(this, m_heading, m_questionDisplay, m_picture, m_startButton);
    grid->addWidget(m_hint, 2, 0, 1, 2);
    grid->addLayout(answers, 3, 0, 1, 2);

    connect(m_nextButton, &QPushButton::clicked, this, plat::guard([this] { submitAnswer(); }));
    connect(m_startButton, &QPushButton::clicked, this, plat::guard([this] { startTest(); }));
}

void TestWindow::readQuestionFiles(const QString& questionFile, const QString& answerFile)
{
    // The paths are set before the reads, which can throw, so messages can name both files even
    // then. If only the answer file fails, the questions are already stored and marked as read.
    m_run.questionPath = questions::fullPath(questionFile);
    m_run.answerPath = questions::fullPath(answerFile);
    m_run.questionLines = questions::readQuestionLines(questionFile);
    m_run.questionsRead = true;
    m_run.answerLines = questions::readTextLines(answerFile, questions::FileKind::Answers);
}

namespace {

// Whether the text holds a run of letters longer than any word a question has.
bool hasEndlessWord(const QString& text)
{
    constexpr int LongestWord = 1000;
    int run = 0;
    for (const QChar c : text) {
        run = c.isSpace() ? 0 : run + 1;
        if (run > LongestWord) return true;
    }
    return false;
}

} // namespace

void TestWindow::showNextQuestion()
{
    const QString block = m_run.readBlock().join(u'\n');
    // Breaking a word too long for a line takes Qt's layout time that grows with the
    // square of its length (a line of a million digits held the window for minutes); such
    // a block is broken anywhere, others between words as usual.
    m_questionDisplay->setWordWrapMode(hasEndlessWord(block) ? QTextOption::WrapAnywhere
                                                             : QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_questionDisplay->clear();
    m_questionDisplay->setPlainText(block);
    if (!m_run.finished()) return;
    questions::showGrade(this, m_run);
    m_run.askedCount = 0;
    close();
}

bool TestWindow::onCloseRequested()
{
    resetTest();
    // However the window was closed, the next opening starts at question 1.
    m_run.askedCount = 0;
    m_focusHistory.handBackFocus(this);
    return true;
}

void TestWindow::onActivated()
{
    m_focusHistory.noteActivated(this);
}
