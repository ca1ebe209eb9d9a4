#pragma once

#include "testwindow.h"

class QLineEdit;

// The practice test: questions from "wopros1.dll", each answered by typing; the typed
// text must equal the answer line of "otwet1.dll" exactly. Covers the screen and closes
// itself after the grade.
class PracticeTestWindow : public TestWindow
{
    Q_OBJECT
public:
    explicit PracticeTestWindow(FocusHistory& focusHistory, QWidget* parent = nullptr);

    void loadQuestions() override;
    void submitAnswer() override;
    void startTest() override;
    void resetTest() override;

    QLineEdit* answerField() const { return m_answerField; }

private:
    QLineEdit* m_answerField;
};
