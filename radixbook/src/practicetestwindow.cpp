#include "practicetestwindow.h"

#include "decorations.h"
#include "program.h"
#include "testwindowlook.h"

#include "app/guard.h"
#include "app/widgets.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

TTest_P* Test_P = nullptr;

TTest_P::TTest_P(QWidget* parent) : plat::Form(parent)
{
    setObjectName(QStringLiteral("Test_P"));
    setWindowTitle(QStringLiteral("Test_P"));
    testlook::prepareTestWindow(this, look::practiceBackground());

    Button2 = testlook::startButton(this);
    Label1 = testlook::boldLabel(QStringLiteral("Перед Вами вопрос без вариантов ответа"), 22, this);
    Label1->setObjectName(QStringLiteral("Label1"));
    RichEdit1 = testlook::questionDisplay(32, this);
    Image1 = testlook::decoration(look::practicePicture(QSize(300, 300)), this);
    Label2 = testlook::boldLabel(QStringLiteral("Введите с клавиатуры верный на Ваш взгляд вариант ответа и "
                                                "щелкните \"Далее\""),
                                 18, this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setWordWrap(true);

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setAccessibleName(QStringLiteral("Ответ"));
    QFont editFont = font();
    editFont.setPixelSize(19);
    Edit1->setFont(editFont);
    Edit1->setMinimumWidth(360);
    Button1 = testlook::nextButton(this);
    // "Далее" is not a default button: Enter in the answer field submits nothing.
    Button1->setAutoDefault(false);

    auto* answerRow = new QHBoxLayout;
    answerRow->setSpacing(24);
    answerRow->addWidget(Edit1, 1);
    answerRow->addWidget(Button1);
    answerRow->addStretch(1);

    auto* grid = testlook::testGrid(this, Label1, RichEdit1, Image1, Button2);
    grid->addWidget(Label2, 2, 0, 1, 2);
    grid->addLayout(answerRow, 3, 0, 1, 2);

    setTabOrder(RichEdit1, Edit1);
    setTabOrder(Edit1, Button1);

    connect(Button1, &QPushButton::clicked, this, plat::guard([this] { Button1Click(); }));
    connect(Button2, &QPushButton::clicked, this, plat::guard([this] { Button2Click(); }));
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
    Run.questionPath = questions::fullPath(QStringLiteral("wopros1.dll"));
    Run.questionLines = questions::readQuestionLines(QStringLiteral("wopros1.dll"));
    Run.answerLines = questions::readTextLines(QStringLiteral("otwet1.dll"), QStringLiteral("файл ответов"));
}

void TTest_P::Button2Click()
{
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
    RichEdit1->clear();
    RichEdit1->setPlainText(Run.readBlock().join(u'\n'));
    // The typed answer stays in the field for the next question.
    if (!Run.finished()) return;
    questions::showGrade(this, Run);
    Run.AskedCount = 0;
    close();
}

bool TTest_P::FormClose()
{
    ResetTest();
    // However the window was closed, the next opening starts at question 1.
    Run.AskedCount = 0;
    program::handBackFocus(this);
    return true;
}

void TTest_P::FormActivate()
{
    program::noteActivated(this);
}
