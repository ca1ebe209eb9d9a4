#include "testwindow.h"

#include "program.h"
#include "testwindowlook.h"

#include "app/guard.h"
#include "app/widgets.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>

TestWindow::TestWindow(const Look& look, QWidget* parent) : plat::Form(parent)
{
    setObjectName(look.name);
    setWindowTitle(look.title);
    testlook::prepareTestWindow(this, look.background);

    Button2 = testlook::startButton(this);
    Label1 = testlook::boldLabel(look.heading, 22, this);
    Label1->setObjectName(QStringLiteral("Label1"));
    RichEdit1 = testlook::questionDisplay(look.questionPixels, this);
    Image1 = testlook::decoration(look.picture, this);
    Label2 = testlook::boldLabel(look.hint, 18, this);
    Label2->setObjectName(QStringLiteral("Label2"));
}

void TestWindow::placeAnswers(QBoxLayout* answers)
{
    auto* grid = testlook::testGrid(this, Label1, RichEdit1, Image1, Button2);
    grid->addWidget(Label2, 2, 0, 1, 2);
    grid->addLayout(answers, 3, 0, 1, 2);

    connect(Button1, &QPushButton::clicked, this, plat::guard([this] { Button1Click(); }));
    connect(Button2, &QPushButton::clicked, this, plat::guard([this] { Button2Click(); }));
}

void TestWindow::loadQuestions(const QString& questionFile, const QString& answerFile)
{
    Run.questionPath = questions::fullPath(questionFile);
    Run.answerPath = questions::fullPath(answerFile);
    Run.questionLines = questions::readQuestionLines(questionFile);
    Run.questionsRead = true;
    Run.answerLines = questions::readTextLines(answerFile, questions::FileKind::Answers);
}

void TestWindow::showNextQuestion()
{
    RichEdit1->clear();
    RichEdit1->setPlainText(Run.readBlock().join(u'\n'));
    if (!Run.finished()) return;
    questions::showGrade(this, Run);
    Run.AskedCount = 0;
    close();
}

bool TestWindow::onCloseRequested()
{
    ResetTest();
    // However the window was closed, the next opening starts at question 1.
    Run.AskedCount = 0;
    program::handBackFocus(this);
    return true;
}

void TestWindow::onActivated()
{
    program::noteActivated(this);
}
