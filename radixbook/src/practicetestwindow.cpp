#include "practicetestwindow.h"

#include "decorations.h"
#include "testwindowlook.h"

#include "app/widgets.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

TTest_P* Test_P = nullptr;

TTest_P::TTest_P(QWidget* parent)
    : TestWindow({.name = QStringLiteral("Test_P"),
                  .title = QStringLiteral("Практические упражнения"),
                  .background = look::practiceBackground(),
                  .heading = QStringLiteral("Перед Вами вопрос без вариантов ответа"),
                  .questionPixels = 32,
                  .picture = look::practicePicture(QSize(300, 300)),
                  .hint = QStringLiteral("Введите с клавиатуры верный на Ваш взгляд вариант ответа и "
                                         "щелкните \"Далее\"")},
                 parent)
{
    Label2->setWordWrap(true);

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setAccessibleName(QStringLiteral("Ответ"));
    QFont editFont = font();
    editFont.setPixelSize(19);
    Edit1->setFont(editFont);
    Edit1->setMinimumWidth(360);
    // Enter in the answer field submits nothing: the window has no default button.
    Button1 = testlook::nextButton(this);

    auto* answerRow = new QHBoxLayout;
    answerRow->setSpacing(24);
    answerRow->addWidget(Edit1, 1);
    answerRow->addWidget(Button1);
    answerRow->addStretch(1);

    placeAnswers(answerRow);

    setTabOrder(RichEdit1, Edit1);
    setTabOrder(Edit1, Button1);
}

void TTest_P::ResetTest()
{
    for (QWidget* w :
         {static_cast<QWidget*>(RichEdit1), static_cast<QWidget*>(Button1), static_cast<QWidget*>(Label1),
          static_cast<QWidget*>(Label2), static_cast<QWidget*>(Edit1), static_cast<QWidget*>(Image1)})
        w->hide();
    Button2->show();
    Run.rewind();
}

void TTest_P::FormCreate()
{
    ResetTest();
    loadQuestions(QStringLiteral("wopros1.dll"), QStringLiteral("otwet1.dll"));
}

void TTest_P::Button2Click()
{
    questions::warnOfMissingAnswers(
        this, Run, QStringLiteral("На остальные вопросы верным будет только пустой ответ."));
    Button1Click();
    // A file without a single separator ends the run at this first step: the window has
    // shown its message and closed, and must stay in its start state for the next opening.
    if (Run.AskedCount == 0) return;
    for (QWidget* w :
         {static_cast<QWidget*>(RichEdit1), static_cast<QWidget*>(Button1), static_cast<QWidget*>(Label1),
          static_cast<QWidget*>(Label2), static_cast<QWidget*>(Image1)})
        w->show();
    Button2->hide();
    Edit1->show();
    Edit1->setFocus(Qt::OtherFocusReason);
}

void TTest_P::Button1Click()
{
    // Exact text, blanks and letter case included: "0.5" is not "0,5", "1a" is not "1A".
    // Comparing the text itself is the same as comparing its windows-1251 bytes for
    // everything the code page can hold, and never equates a character it cannot hold
    // with the '?' it would be written as.
    Run.judge(Edit1->text() == Run.answerLine(Run.AskedCount));
    // The typed answer stays in the field for the next question.
    showNextQuestion();
}
