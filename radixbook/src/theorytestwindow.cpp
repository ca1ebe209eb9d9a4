#include "theorytestwindow.h"

#include "decorations.h"
#include "testwindowlook.h"

#include "app/widgets.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>

TTest_T* Test_T = nullptr;

TTest_T::TTest_T(QWidget* parent)
    : TestWindow({.name = QStringLiteral("Test_T"),
                  .title = QStringLiteral("Проверим знание теории"),
                  .background = look::theoryBackground(),
                  .heading = QStringLiteral("Перед Вами вопрос с вариантами ответа"),
                  .questionPixels = 19,
                  .picture = look::theoryPicture(QSize(300, 300)),
                  .hint = QStringLiteral("Выберите верный на Ваш взгляд вариант ответа и щелкните "
                                         "\"Далее\"")},
                 parent)
{
    QFont letterFont = font();
    letterFont.setPixelSize(30);
    letterFont.setBold(true);
    auto* letterRow = new QHBoxLayout;
    letterRow->setSpacing(40);
    const char* const names[] = {"A", "B", "C", "D", "E"};
    QRadioButton** buttons[] = {&RadioButton1, &RadioButton2, &RadioButton3, &RadioButton4, &RadioButton5};
    for (int i = 0; i < 5; ++i) {
        auto* b = new QRadioButton(QString::fromLatin1(names[i]), this);
        b->setObjectName(QStringLiteral("RadioButton%1").arg(i + 1));
        b->setAccessibleName(QStringLiteral("Вариант %1").arg(QString::fromLatin1(names[i])));
        b->setFont(letterFont);
        testlook::enlargeIndicator(b, 26);
        letterRow->addWidget(b);
        *buttons[i] = b;
    }
    RadioButton1->setChecked(true);
    letterRow->addStretch(1);

    Button1 = testlook::nextButton(this);
    letterRow->addWidget(Button1);

    placeAnswers(letterRow);

    setTabOrder(RichEdit1, RadioButton1);
    setTabOrder(RadioButton5, Button1);

    for (QWidget* w : questionControls())
        w->hide();
}

QList<QRadioButton*> TTest_T::letters() const
{
    return {RadioButton1, RadioButton2, RadioButton3, RadioButton4, RadioButton5};
}

QList<QWidget*> TTest_T::questionControls() const
{
    QList<QWidget*> controls{RichEdit1, Button1, Label1, Label2, Image1};
    for (QRadioButton* b : letters())
        controls << b;
    return controls;
}

void TTest_T::FormCreate()
{
    loadQuestions(QStringLiteral("wopros.dll"), QStringLiteral("otwet.dll"));
}

QString TTest_T::selectedLetter() const
{
    for (QRadioButton* b : letters()) {
        if (b->isChecked()) return b->text();
    }
    return {};
}

void TTest_T::Button2Click()
{
    questions::warnOfMissingAnswers(this, Run,
                                    QStringLiteral("Ответы на остальные вопросы будут засчитаны как неверные."));
    Button1Click();
    // A file without a single separator ends the run at this first step: the window has
    // shown its message and closed, and must stay in its start state for the next opening.
    if (Run.AskedCount == 0) return;
    for (QWidget* w : questionControls())
        w->show();
    Button2->hide();
    for (QRadioButton* b : letters()) {
        if (b->isChecked()) b->setFocus(Qt::OtherFocusReason);
    }
}

void TTest_T::Button1Click()
{
    if (Run.AskedCount > 0) {
        // Exact text: a small letter, a blank or a Cyrillic look-alike in the answer line
        // matches none of the five letters, so every answer to that question is wrong.
        const QString letter = selectedLetter();
        Run.judge(!letter.isEmpty() && Run.answerLine(Run.AskedCount) == letter);
    }
    showNextQuestion();
}

void TTest_T::ResetTest()
{
    for (QWidget* w : questionControls())
        w->hide();
    Button2->show();
    Run.rewind();
}
