/*
 * Runs a multiple-choice test in which five radio buttons supply the answer, while the base class
 * holds the run's counters, the question display and the judging. Both startTest() and a given
 * answer go through submitAnswer(), which judges the question on screen, if there is one, and then
 * asks for the next. Question controls stay hidden until startTest() has a question to show, and
 * resetTest() hides them again.
 */
#include "theorytestwindow.h"

#include "coursefiles.h"
#include "decorations.h"
#include "testwindowlook.h"

#include "app/widgets.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>

TheoryTestWindow::TheoryTestWindow(FocusHistory& focusHistory, QWidget* parent)
    : TestWindow({.name = QStringLiteral("theoryTestWindow"),
                  .title = QStringLiteral("Проверим знание теории"),
                  .background = look::theoryBackground(),
                  .heading = QStringLiteral("Перед Вами вопрос с вариантами ответа"),
                  .questionPixels = 19,
                  .picture = look::theoryPicture(QSize(300, 300)),
                  .hint = QStringLiteral("Выберите верный на Ваш взгляд вариант ответа и щелкните "
                                         "\"Далее\"")},
                 focusHistory, parent)
{
    QFont letterFont = font();
    letterFont.setPixelSize(30);
    letterFont.setBold(true);
    auto* letterRow = new QHBoxLayout;
    letterRow->setSpacing(40);
    // The button's text is also the answer that submitAnswer() compares, so it must match the
    // answer file exactly. "A" also gives the object name "letterA".
    for (const char* name : {"A", "B", "C", "D", "E"}) {
        const QString letter = QString::fromLatin1(name);
        auto* b = new QRadioButton(letter, this);
        b->setObjectName(QStringLiteral("letter%1").arg(letter));
        b->setAccessibleName(QStringLiteral("Вариант %1").arg(letter));
        b->setFont(letterFont);
        testlook::enlargeIndicator(b, 26);
        letterRow->addWidget(b);
        m_letterButtons << b;
    }
    // One letter is checked from the start, so pressing the next button at once answers "A".
    m_letterButtons.first()->setChecked(true);
    letterRow->addStretch(1);

    auto* next = testlook::nextButton(this);
    letterRow->addWidget(next);

    placeAnswers(letterRow, next);

    setTabOrder(questionDisplay(), m_letterButtons.first());
    setTabOrder(m_letterButtons.last(), next);

    // Must follow the loop above, because questionControls() includes the letter buttons collected
    // there.
    for (QWidget* w : questionControls())
        w->hide();
}

QRadioButton* TheoryTestWindow::letterButton(const QString& letter) const
{
    for (QRadioButton* b : m_letterButtons) {
        if (b->text() == letter) return b;
    }
    return nullptr;
}

QList<QWidget*> TheoryTestWindow::questionControls() const
{
    // The start button is left out: it is shown when these are hidden, and the reverse.
    QList<QWidget*> controls{questionDisplay(), nextButton(), heading(), hint(), picture()};
    for (QRadioButton* b : m_letterButtons)
        controls << b;
    return controls;
}

void TheoryTestWindow::loadQuestions()
{
    readQuestionFiles(coursefiles::TheoryQuestions, coursefiles::TheoryAnswers);
}

QString TheoryTestWindow::selectedLetter() const
{
    for (QRadioButton* b : m_letterButtons) {
        if (b->isChecked()) return b->text();
    }
    return {};
}

void TheoryTestWindow::startTest()
{
    questions::warnOfMissingAnswers(
        this, run(), QStringLiteral("Ответы на остальные вопросы будут засчитаны как неверные."));
    // With askedCount still 0 nothing is judged; this call only brings up the first question.
    submitAnswer();
    // A file without a single separator ends the run at this first step: the window has
    // shown its message and closed, and must stay in its start state for the next opening.
    if (run().askedCount == 0) return;
    for (QWidget* w : questionControls())
        w->show();
    startButton()->hide();
    // With the focus on the checked letter, the arrow keys change the choice and Tab leads on to
    // the next button.
    for (QRadioButton* b : m_letterButtons) {
        if (b->isChecked()) b->setFocus(Qt::OtherFocusReason);
    }
}

void TheoryTestWindow::submitAnswer()
{
    if (run().askedCount > 0) {
        // Exact text: a small letter, a blank or a Cyrillic look-alike in the answer line
        // matches none of the five letters, so every answer to that question is wrong.
        const QString letter = selectedLetter();
        // Without the check for an empty letter, no selection would equal an empty answer line and
        // count as right. With askedCount 2, the second answer line is compared.
        judge(!letter.isEmpty() && run().answerLine(run().askedCount) == letter);
    }
    showNextQuestion();
}

void TheoryTestWindow::resetTest()
{
    for (QWidget* w : questionControls())
        w->hide();
    startButton()->show();
    rewind();
}
