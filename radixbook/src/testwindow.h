#pragma once

#include "questionfile.h"

#include "app/form.h"

#include <QColor>
#include <QImage>
#include <QString>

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
    virtual void Button1Click() = 0; // "Далее"
    virtual void Button2Click() = 0; // "Начать"
    // Back to the start state: only "Начать" shown, the question file read from its start
    // again with zero counts.
    virtual void ResetTest() = 0;
    bool onCloseRequested() override;
    void onActivated() override;

    questions::TestRun Run;

    QPushButton* Button2;
    QLabel* Label1;
    QTextEdit* RichEdit1;
    plat::PictureBox* Image1;
    QLabel* Label2;
    QPushButton* Button1 = nullptr;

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
    TestWindow(const Look& look, QWidget* parent);

    // Puts the answer controls under the hint and wires both buttons; called once the
    // test has made its controls, Button1 included, so they follow the hint in the
    // window's order of children as a screen reader walks it.
    void placeAnswers(QBoxLayout* answers);
    void loadQuestions(const QString& questionFile, const QString& answerFile);
    // The next question in the display; after the last one the grade, and the window
    // closes.
    void showNextQuestion();
};
