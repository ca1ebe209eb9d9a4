#pragma once

#include "testwindow.h"

#include <QList>

class QRadioButton;

// The theory test: questions from "wopros.dll", one letter A to E per answer, right
// letters from "otwet.dll", a grade after the last question. Covers the screen and
// closes itself after the grade.
class TheoryTestWindow : public TestWindow
{
    Q_OBJECT
public:
    explicit TheoryTestWindow(FocusHistory& focusHistory, QWidget* parent = nullptr);

    void loadQuestions() override;
    void submitAnswer() override;
    void startTest() override;
    void resetTest() override;

    // The letter of the selected radio button, or empty text when none is selected.
    QString selectedLetter() const;
    // The radio button of a letter from "A" to "E"; null for any other text.
    QRadioButton* letterButton(const QString& letter) const;

private:
    QList<QWidget*> questionControls() const;

    QList<QRadioButton*> m_letterButtons; // A to E
};
