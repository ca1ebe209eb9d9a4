#include "practicetestwindow.h"

#include "coursefiles.h"
#include "decorations.h"
#include "testwindowlook.h"

#include "app/widgets.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

PracticeTestWindow::PracticeTestWindow(FocusHistory& focusHistory, QWidget* parent)
    : TestWindow({.name = QStringLiteral("practiceTestWindow"),
                  .title = QStringLiteral("Практические упражнения"),
                  .background = look::practiceBackground(),
                  .heading = QStringLiteral("Перед Вами вопрос без вариантов ответа"),
                  .questionPixels = 32,
                  .picture = look::practicePicture(QSize(300, 300)),
                  .hint = QStringLiteral("Введите с клавиатуры верный на Ваш взгляд вариант ответа и "
                                         "щелкните \"Далее\"")},
                 focusHistory, parent)
{
    hint()->setWordWrap(true);

    m_answerField = new QLineEdit(this);
    m_answerField->setObjectName(QStringLiteral("answerField"));
    m_answerField->setAccessibleName(QStringLiteral("Ответ"));
    QFont editFont = font();
    editFont.setPixelSize(19);
    m_answerField->setFont(editFont);
    m_answerField->setMinimumWidth(360);
    // Enter in the answer field submits nothing: the window has no default button.
    auto* next = testlook::nextButton(this);

    auto* answerRow = new QHBoxLayout;
    answerRow->setSpacing(24);
    answerRow->addWidget(m_answerField, 1);
    answerRow->addWidget(next);
    answerRow->addStretch(1);

    placeAnswers(answerRow, next);

    setTabOrder(questionDisplay(), m_answerField);
    setTabOrder(m_answerField, next);
}

void PracticeTestWindow::resetTest()
{
    for (QWidget* w : {static_cast<QWidget*>(questionDisplay()), static_cast<QWidget*>(nextButton()),
                       static_cast<QWidget*>(heading()), static_cast<QWidget*>(hint()),
                       static_cast<QWidget*>(m_answerField), static_cast<QWidget*>(picture())})
        w->hide();
    startButton()->show();
    rewind();
}

void PracticeTestWindow::loadQuestions()
{
    resetTest();
    readQuestionFiles(coursefiles::PracticeQuestions, coursefiles::PracticeAnswers);
}

void PracticeTestWindow::startTest()
{
    questions::warnOfMissingAnswers(this, run(),
                                    QStringLiteral("На остальные вопросы верным будет только пустой ответ."));
    submitAnswer();
    // A file without a single separator ends the run at this first step: the window has
    // shown its message and closed, and must stay in its start state for the next opening.
    if (run().askedCount == 0) return;
    for (QWidget* w :
         {static_cast<QWidget*>(questionDisplay()), static_cast<QWidget*>(nextButton()),
          static_cast<QWidget*>(heading()), static_cast<QWidget*>(hint()), static_cast<QWidget*>(picture())})
        w->show();
    startButton()->hide();
    m_answerField->show();
    m_answerField->setFocus(Qt::OtherFocusReason);
}

void PracticeTestWindow::submitAnswer()
{
    // Exact text, blanks and letter case included: "0.5" is not "0,5", "1a" is not "1A".
    // Comparing the text itself is the same as comparing its windows-1251 bytes for
    // everything the code page can hold, and never equates a character it cannot hold
    // with the '?' it would be written as.
    judge(m_answerField->text() == run().answerLine(run().askedCount));
    // The typed answer stays in the field for the next question.
    showNextQuestion();
}
