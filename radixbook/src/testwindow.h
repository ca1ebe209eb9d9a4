#pragma once

#include "questionfile.h"

#include "app/form.h"

#include <QColor>
#include <QImage>
#include <QString>

class FocusHistory;
class QBoxLayout;
class QLabel;
class QPushButton;
class QTextEdit;

namespace plat {
class PictureBox;
}

// What the theory and the practice test have in common: a window covering the screen
// with a heading, the question display, a picture beside it, a hint to the answer and
// "Начать" over them, and the run through a question file. Each test makes its own
// answer controls, "Далее" among them, for the row under the hint.
class TestWindow : public plat::Form
{
    Q_OBJECT
public:
    // Reads the test's question and answer files from the course folder.
    virtual void loadQuestions() = 0;
    // "Далее": judges the answer to the question on display and shows the next one.
    virtual void submitAnswer() = 0;
    // "Начать": the first question and the controls to answer it.
    virtual void startTest() = 0;
    // Back to the start state: only "Начать" shown, the question file read from its start
    // again with zero counts.
    virtual void resetTest() = 0;
    bool onCloseRequested() override;
    void onActivated() override;

    const questions::TestRun& run() const { return m_run; }

    QPushButton* startButton() const { return m_startButton; }
    QLabel* heading() const { return m_heading; }
    QTextEdit* questionDisplay() const { return m_questionDisplay; }
    plat::PictureBox* picture() const { return m_picture; }
    QLabel* hint() const { return m_hint; }
    QPushButton* nextButton() const { return m_nextButton; }

protected:
    struct Look
    {
        QString name;
        // The desktop names the window by it; there is no caption bar to show it.
        QString title;
        QColor background;
        QString heading;
        int questionPixels;
        QImage picture;
        QString hint;
    };
    TestWindow(const Look& look, FocusHistory& focusHistory, QWidget* parent);

    // Puts the answer controls under the hint and wires both buttons; called once the
    // test has made its controls, "Далее" (given here) included, so they follow the hint
    // in the window's order of children as a screen reader walks it.
    void placeAnswers(QBoxLayout* answers, QPushButton* nextButton);
    void readQuestionFiles(const QString& questionFile, const QString& answerFile);
    // Counts the answer to the question on display as right or wrong.
    void judge(bool right) { m_run.judge(right); }
    // Back to the start of the question file with zero counts.
    void rewind() { m_run.rewind(); }
    // The next question in the display; after the last one the grade, and the window
    // closes.
    void showNextQuestion();

private:
    FocusHistory& m_focusHistory;
    questions::TestRun m_run;

    QPushButton* m_startButton;
    QLabel* m_heading;
    QTextEdit* m_questionDisplay;
    plat::PictureBox* m_picture;
    QLabel* m_hint;
    QPushButton* m_nextButton = nullptr;
};
