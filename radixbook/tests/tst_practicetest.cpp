// The practice test window: typed answers judged exactly, the answer field that keeps its
// text, grades, short answer files, and the start state after a run or an early close.

#include "fixture.h"

#include "practicetestwindow.h"

#include "web/webview.h"

#include "app/widgets.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QtTest>

namespace {

// setText() replaces whatever the field holds, so a leftover answer from the previous question
// does not mix with the new one. The click on the next button then submits the text just as a
// student would, and on the last question it also ends the run.
void type(const RadixFixture& fx, const QString& text)
{
    fx.practice()->answerField()->setText(text);
    QTest::mouseClick(fx.practice()->nextButton(), Qt::LeftButton);
}

// isVisibleTo() asks whether a widget would show if the window were open. That lets the check work
// after the run has closed the window, when a plain isVisible() would be false for the start
// button too.
bool startState(const RadixFixture& fx)
{
    return fx.practice()->startButton()->isVisibleTo(fx.practice()) &&
           !fx.practice()->answerField()->isVisibleTo(fx.practice()) &&
           !fx.practice()->questionDisplay()->isVisibleTo(fx.practice()) &&
           !fx.practice()->nextButton()->isVisibleTo(fx.practice()) &&
           !fx.practice()->hint()->isVisibleTo(fx.practice()) &&
           !fx.practice()->picture()->isVisibleTo(fx.practice());
}

} // namespace

// The tests write their question and answer files first and then call fx.start(). They drive the
// window through its own buttons and read the outcome from the message boxes the fixture records.
// One QCOMPARE on the whole message list therefore also proves that no extra box came up.
class PracticeTestTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before every data row. The grade is written with the default locale's
    // separator, so the expected texts with a comma, such as "2,5", depend on it.
    void init() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }
    // Runs after a failed test as well, so a locale set by one row does not reach the next.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void runFromStartToGrade();
    void judging_data();
    void judging();
    void grades_data();
    void grades();
    void shortAnswerFile();
    void enterSubmitsNothing();
    void earlyCloseResetsEverything();
};

void PracticeTestTest::runFromStartToGrade()
{
    RadixFixture fx;
    // The second question spans two lines inside one block, and the display has to keep the break
    // between them.
    fx.writeQuestions("wopros1.dll", {"Запишите 5 в двоичной системе",
                                      "Запишите 15 в шестнадцатеричной\n(заглавной буквой)"});
    fx.writeText("otwet1.dll", "101\nF\n");
    fx.start();
    fx.practice()->showActive();
    QVERIFY(startState(fx));
    QVERIFY(fx.practice()->answerField()->text().isEmpty());

    // From here the start button gives way to the answer field, and the first question counts as
    // asked at once: askedCount is 1 before anything is submitted.
    QTest::mouseClick(fx.practice()->startButton(), Qt::LeftButton);
    QVERIFY(fx.practice()->answerField()->isVisibleTo(fx.practice()));
    QVERIFY(!fx.practice()->startButton()->isVisibleTo(fx.practice()));
    QCOMPARE(fx.practice()->questionDisplay()->toPlainText(), QString("Запишите 5 в двоичной системе"));
    QCOMPARE(fx.practice()->run().askedCount, 1);

    type(fx, "101");
    QCOMPARE(fx.practice()->questionDisplay()->toPlainText(),
             QString("Запишите 15 в шестнадцатеричной\n(заглавной буквой)"));
    // The field keeps the answer to the previous question; "Далее" submits it again.
    QCOMPARE(fx.practice()->answerField()->text(), QString("101"));
    // The kept "101" is judged against "F" and is wrong. One right answer of two gives 5 * 1 / 2 =
    // 2.5, shown with a comma.
    QTest::mouseClick(fx.practice()->nextButton(), Qt::LeftButton);
    QCOMPARE(fx.messages(), QStringList{"Ваша оценка - 2,5"});
    // The window closes itself after the grade and is back in its start state, with the run's
    // counter at 0, before anyone opens it again.
    QVERIFY(!fx.practice()->isVisible());
    QVERIFY(startState(fx));
    QCOMPARE(fx.practice()->run().askedCount, 0);

    // The next run starts at question 1 with the old text still in the field, and judges
    // it against answer line 1.
    fx.practice()->showActive();
    QTest::mouseClick(fx.practice()->startButton(), Qt::LeftButton);
    QCOMPARE(fx.practice()->answerField()->text(), QString("101"));
    QCOMPARE(fx.practice()->questionDisplay()->toPlainText(), QString("Запишите 5 в двоичной системе"));
    // Nothing is typed here: the leftover "101" happens to be right for question 1. With "F" after
    // it, 2 of 2 gives 5.
    QTest::mouseClick(fx.practice()->nextButton(), Qt::LeftButton);
    type(fx, "F");
    QCOMPARE(fx.messages().last(), QString("Ваша оценка - 5"));
}

void PracticeTestTest::judging_data()
{
    // Each row is a one-question test, so a right answer gives grade 5 and a wrong one 0. The rows
    // fix that the comparison is exact: no trimming, no case folding and no swapping of
    // separators.
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("right");
    QTest::newRow("exact") << "101"
                           << "101" << true;
    QTest::newRow("trailing blank typed") << "101"
                                          << "101 " << false;
    QTest::newRow("leading blank typed") << "101"
                                         << " 101" << false;
    QTest::newRow("other letter case") << "1A"
                                       << "1a" << false;
    // The comma is not interchangeable with a point, although the locale in force is Russian.
    QTest::newRow("point for comma") << "0,5"
                                     << "0.5" << false;
    QTest::newRow("blanks inside kept") << "1010 0001"
                                        << "1010 0001" << true;
    QTest::newRow("Cyrillic answer") << "десять"
                                     << "десять" << true;
    // The expected letter is Cyrillic and the typed one Latin. They look alike but are different
    // characters.
    QTest::newRow("Cyrillic look-alike") << "А"
                                         << "A" << false;
    // If the typed text were first converted to a code page without this letter, a "?" put in its
    // place would match the expected "?". The comparison has to keep the character as typed.
    QTest::newRow("character outside the code page") << "?"
                                                     << "ŭ" << false;
    QTest::newRow("empty expected, empty typed") << ""
                                                 << "" << true;
}

void PracticeTestTest::judging()
{
    QFETCH(QString, expected);
    QFETCH(QString, typed);
    QFETCH(bool, right);

    RadixFixture fx;
    fx.writeQuestions("wopros1.dll", {"Вопрос"});
    // The final break makes even an empty expected answer one line of the file. The line count
    // then matches the single question, and no box about a short answer file joins the messages.
    fx.writeText("otwet1.dll", expected + "\n");
    fx.start();
    fx.practice()->showActive();
    QTest::mouseClick(fx.practice()->startButton(), Qt::LeftButton);
    type(fx, typed);
    QCOMPARE(fx.messages(), QStringList{right ? "Ваша оценка - 5" : "Ваша оценка - 0"});
}

void PracticeTestTest::grades_data()
{
    // The grade is 5 * right / (right + wrong), with up to 15 significant digits and no padding
    // zeros. 7 of 8 gives 4.375 exactly, while 5 of 7 gives 25 / 7, cut to 3.57142857142857.
    QTest::addColumn<int>("right");
    QTest::addColumn<int>("wrong");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("grade");
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    QTest::newRow("7 of 8") << 7 << 1 << russian << "4,375";
    QTest::newRow("5 of 7") << 5 << 2 << russian << "3,57142857142857";
    QTest::newRow("5 of 7, point as separator") << 5 << 2 << QLocale::c() << "3.57142857142857";
}

void PracticeTestTest::grades()
{
    QFETCH(int, right);
    QFETCH(int, wrong);
    QFETCH(QLocale, locale);
    QFETCH(QString, grade);
    // Replaces the locale that init() has set. It comes before the windows are built and the run
    // is graded; cleanup() puts the C locale back.
    QLocale::setDefault(locale);

    RadixFixture fx;
    QStringList blocks;
    QString answers;
    for (int i = 0; i < right + wrong; ++i) {
        blocks << QStringLiteral("Вопрос %1").arg(i + 1);
        // The answers are 0, 7, 14 and so on, all different, so judging against a neighbouring
        // line would turn a right answer into a wrong one and change the grade.
        answers += QStringLiteral("%1\n").arg(i * 7);
    }
    fx.writeQuestions("wopros1.dll", blocks);
    fx.writeText("otwet1.dll", answers);
    fx.start();
    fx.practice()->showActive();
    QTest::mouseClick(fx.practice()->startButton(), Qt::LeftButton);
    // The right answers come first and the rest get a text that matches no line. The last
    // submission ends the run and brings up the grade.
    for (int i = 0; i < right + wrong; ++i)
        type(fx, i < right ? QString::number(i * 7) : QStringLiteral("не знаю"));
    QCOMPARE(fx.messages(), QStringList{"Ваша оценка - " + grade});
}

void PracticeTestTest::shortAnswerFile()
{
    // Three questions, one answer line: the other two expect empty text.
    RadixFixture fx;
    fx.writeQuestions("wopros1.dll", {"Первый", "Второй", "Третий"});
    fx.writeText("otwet1.dll", "11\n");
    fx.start();
    fx.practice()->showActive();
    QTest::mouseClick(fx.practice()->startButton(), Qt::LeftButton);
    // Said when the test starts; then it goes on.
    QCOMPARE(fx.messages(), QStringList{QString("В файле ответов %1 — 1 ответ на 3 вопроса.\nНа остальные "
                                                "вопросы верным будет только пустой ответ.")
                                            .arg(QDir::toNativeSeparators(fx.path("otwet1.dll")))});
    QCOMPARE(fx.boxes[0].caption, QString("Тестирование"));
    type(fx, "11");
    type(fx, "");  // right: the missing line is empty text
    type(fx, "7"); // wrong
    // Two of three are right: 5 * 2 / 3 = 3.33333333333333. The list also holds the box from the
    // start of the test, hence last().
    QCOMPARE(fx.messages().last(), QString("Ваша оценка - 3,33333333333333"));
}

void PracticeTestTest::enterSubmitsNothing()
{
    RadixFixture fx;
    fx.start();
    fx.practice()->showActive();
    QTest::mouseClick(fx.practice()->startButton(), Qt::LeftButton);
    // QApplication::focusWidget() belongs to the active window, so the focus check has to wait
    // until this one is active.
    QVERIFY(QTest::qWaitForWindowActive(fx.practice()));
    QCOMPARE(QApplication::focusWidget(), fx.practice()->answerField());
    QTest::keyClicks(fx.practice()->answerField(), "101");
    // Return is the main key and Enter the one on the number pad; both are tried, as Qt reports
    // them separately.
    QTest::keyClick(fx.practice()->answerField(), Qt::Key_Return);
    QTest::keyClick(fx.practice()->answerField(), Qt::Key_Enter);
    // Still 1: a submission would have asked the next question or ended the run, and would have
    // raised the count or brought up a box.
    QCOMPARE(fx.practice()->run().askedCount, 1);
    QCOMPARE(fx.practice()->answerField()->text(), QString("101"));
    QVERIFY(fx.boxes.isEmpty());
}

void PracticeTestTest::earlyCloseResetsEverything()
{
    RadixFixture fx;
    fx.writeQuestions("wopros1.dll", {"Первый", "Второй"});
    fx.writeText("otwet1.dll", "1\n2\n");
    fx.start();
    fx.practice()->showActive();
    QTest::mouseClick(fx.practice()->startButton(), Qt::LeftButton);
    // One right answer moves the run to question 2, so the counters checked after the close have
    // something to lose.
    type(fx, "1");
    fx.practice()->close();
    QVERIFY(startState(fx));
    QCOMPARE(fx.practice()->run().askedCount, 0);
    QCOMPARE(fx.practice()->run().nextLine, 0);
    // Checked directly because the later grade could not show it: a leftover right answer would
    // make 3 of 3, which is 5 as well.
    QCOMPARE(fx.practice()->run().rightAnswers, 0);

    fx.practice()->showActive();
    QTest::mouseClick(fx.practice()->startButton(), Qt::LeftButton);
    QCOMPARE(fx.practice()->questionDisplay()->toPlainText(), QString("Первый"));
    type(fx, "1");
    type(fx, "2");
    // The only message is the second run's grade, so closing early gave none.
    QCOMPARE(fx.messages(), QStringList{"Ваша оценка - 5"});
}

WEB_WINDOWS_TEST_MAIN(PracticeTestTest)
#include "tst_practicetest.moc"
