// Judging the student's answers and branching: picture clicks, the answer list, the input
// box, the help label, the message timer and the window's own buttons.
#include "fixture.h"

#include "answers.h"
#include "editorwindow.h"
#include "lessonstate.h"
#include "lessonwindow.h"
#include "resultswindow.h"

#include "app/guard.h"
#include "app/widgets.h"
#include "data/dataset.h"
#include "data/dbwidgets.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

class AnswersTest : public QObject
{
    Q_OBJECT

private:
    static int currentN() { return int(Form1->Table1->asInteger("N")); }
    static void start(LessonFixture& fx, const QList<QVariantMap>& frames)
    {
        fx.writeFrames(frames);
        fx.writeRegister({});
        fx.start();
        plat::guarded([] { Form1->onActivated(); });
    }
    // A click on the item, as the student's mouse makes it; the answer follows once the
    // list has finished with the click.
    static void chooseItem(const QString& text)
    {
        const auto items = Form1->ListBox1->findItems(text, Qt::MatchExactly);
        QVERIFY2(!items.isEmpty(), qPrintable(text));
        const QPoint at = Form1->ListBox1->visualItemRect(items.first()).center();
        QTest::mouseClick(Form1->ListBox1->viewport(), Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
    }
    static void pressKey(QWidget* target, Qt::Key key)
    {
        QTest::keyClick(target, key);
        QCoreApplication::processEvents();
    }
    static void typeAnswer(const QString& text)
    {
        Form1->Edit1->setText(text);
        QTest::keyClick(Form1->Edit1, Qt::Key_Return);
    }

private Q_SLOTS:
    void upperCasesLatinOnly();
    void pictureClick_data();
    void pictureClick();
    void pictureClickCountsOnlyOnScoredFrames_data();
    void pictureClickCountsOnlyOnScoredFrames();
    void listAnswer_data();
    void listAnswer();
    void typedAnswer_data();
    void typedAnswer();
    void blankRightAnswerIsAnError();
    void jumpToMissingFrameIsSaidOnce_data();
    void jumpToMissingFrameIsSaidOnce();
    void keysGoToTheInputBox();
    void listAnswersOnlyWhenChosen();
    void fourWrongAnswersJump_data();
    void fourWrongAnswersJump();
    void helpClick_data();
    void helpClick();
    void messageHidesFiveSecondsAfterFirstAnswer();
    void statusLineTogglesNote();
    void teacherReadsCoordinates();
    void buttonsAndClosing();
};

void AnswersTest::upperCasesLatinOnly()
{
    QCOMPARE(assa("head -> nil, Узел ё"), QString("HEAD -> NIL, Узел ё"));
}

void AnswersTest::pictureClick_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("right");
    // The answer rectangle (100,100)-(200,200) is open: its edges are outside.
    QTest::newRow("inside") << QPoint(150, 150) << int(Qt::LeftButton) << true;
    QTest::newRow("left edge") << QPoint(100, 150) << int(Qt::LeftButton) << false;
    QTest::newRow("just inside left") << QPoint(101, 150) << int(Qt::LeftButton) << true;
    QTest::newRow("right edge") << QPoint(200, 150) << int(Qt::LeftButton) << false;
    QTest::newRow("top edge") << QPoint(150, 100) << int(Qt::LeftButton) << false;
    QTest::newRow("bottom edge") << QPoint(150, 200) << int(Qt::LeftButton) << false;
    QTest::newRow("right button inside") << QPoint(150, 150) << int(Qt::RightButton) << true;
    QTest::newRow("far away") << QPoint(500, 20) << int(Qt::LeftButton) << false;
}

void AnswersTest::pictureClick()
{
    QFETCH(QPoint, at);
    QFETCH(int, button);
    QFETCH(bool, right);
    LessonFixture fx;
    start(fx, {LessonFixture::frame(1, {{"N_werno", 2}, {"N_Noy", 3}}), LessonFixture::frame(2),
               LessonFixture::frame(3)});
    // A real click on the picture, as the student makes it.
    QTest::mouseClick(Form1->Image1, Qt::MouseButton(button), {}, at);
    QCOMPARE(fx.messages, QStringList());
    QCOMPARE(currentN(), right ? 2 : 3);
    QCOMPARE(lesson.RightCount, right ? 1 : 0);
    QCOMPARE(lesson.WrongCount, right ? 0 : 1);
    QCOMPARE(lesson.WrongStreak, right ? 0 : 1);
    QCOMPARE(Form1->Label2->text(), right ? QString("Верно") : QString("Не верно"));
    QVERIFY(!Form1->Label2->isHidden());
    QVERIFY(Form1->Timer2->isActive());
    // The frame reached has been presented.
    QCOMPARE(Form1->Label3->text(), QString("Страница N %1   Верно-%2  неверно-%3")
                                        .arg(currentN()).arg(lesson.RightCount).arg(lesson.WrongCount));
}

void AnswersTest::pictureClickCountsOnlyOnScoredFrames_data()
{
    QTest::addColumn<QVariantMap>("clicked");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<int>("expectedN");
    QTest::addColumn<int>("right");
    QTest::addColumn<int>("wrong");
    QTest::addColumn<QString>("message"); // empty: no message shown
    QTest::newRow("right to Kk 0") << QVariantMap{{"N_werno", 5}} << QPoint(150, 150) << 5 << 0 << 0 << "Верно";
    QTest::newRow("wrong to Kk 0") << QVariantMap{{"N_Noy", 5}} << QPoint(10, 10) << 5 << 0 << 0 << "";
    QTest::newRow("right, no such frame") << QVariantMap{{"N_werno", 77}} << QPoint(150, 150) << 1 << 1 << 0
                                          << "Верно";
    QTest::newRow("blank left bound is below all") << QVariantMap{{"Yes_x0", QVariant()}} << QPoint(0, 150) << 2
                                                   << 1 << 0 << "Верно";
    QTest::newRow("blank right bound: all wrong") << QVariantMap{{"Yes_x1", QVariant()}} << QPoint(150, 150) << 1
                                                  << 0 << 1 << "Не верно";
}

void AnswersTest::pictureClickCountsOnlyOnScoredFrames()
{
    QFETCH(QVariantMap, clicked);
    QFETCH(QPoint, at);
    QFETCH(int, expectedN);
    QFETCH(int, right);
    QFETCH(int, wrong);
    QFETCH(QString, message);
    LessonFixture fx;
    start(fx, {LessonFixture::frame(1, clicked), LessonFixture::frame(2), LessonFixture::frame(5, {{"Kk", 0}})});
    Form1->Timer2Timer(); // the start-up "Справка" is gone by the time a student answers
    plat::guarded([&] { Form1->Image1MouseUp(Qt::LeftButton, at.x(), at.y()); });
    // A jump to a frame that is not there keeps the student in place, and says so.
    const bool jumpsNowhere = clicked.value("N_werno") == 77;
    QCOMPARE(fx.messages.size(), jumpsNowhere ? 1 : 0);
    QCOMPARE(currentN(), expectedN);
    QCOMPARE(lesson.RightCount, right);
    QCOMPARE(lesson.WrongCount, wrong);
    QCOMPARE(Form1->Label2->isHidden(), message.isEmpty());
    if (!message.isEmpty())
        QCOMPARE(Form1->Label2->text(), message);
}

void AnswersTest::listAnswer_data()
{
    QTest::addColumn<QString>("zedit");
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("right");
    QTest::newRow("same") << "NIL" << "NIL" << true;
    QTest::newRow("small Latin letters") << "NIL" << "nil" << true;
    QTest::newRow("Cyrillic differs in case") << "УЗЕЛ" << "узел" << false;
    QTest::newRow("Cyrillic same") << "узел" << "узел" << true;
    QTest::newRow("trailing blank") << "NIL" << "NIL " << false;
    QTest::newRow("other item") << "NIL" << "HEAD" << false;
}

void AnswersTest::listAnswer()
{
    QFETCH(QString, zedit);
    QFETCH(QString, item);
    QFETCH(bool, right);
    LessonFixture fx;
    const QString items = QStringList{"HEAD", "NIL", "nil", "NIL ", "узел", "УЗЕЛ"}.join("\r\n");
    const QVariantMap list{{"List1_x", 20}, {"List1_y", 300}, {"List1_w", 200}, {"List1_h", 120},
                           {"Zedit", zedit}, {"Memo2", items}, {"N_werno", 2}, {"Kk", 0}};
    start(fx, {LessonFixture::frame(1, list), LessonFixture::frame(2)});
    chooseItem(item);
    QCOMPARE(fx.messages, QStringList());
    QCOMPARE(currentN(), right ? 2 : 1); // Kk plays no part
    QCOMPARE(lesson.RightCount, right ? 1 : 0);
    QCOMPARE(lesson.WrongCount, right ? 0 : 1);
    QCOMPARE(Form1->Label2->text(), right ? QString(" Верно ") : QString(" Не верно "));
    if (!right) {
        // The same frame again: list refilled, nothing chosen.
        QCOMPARE(Form1->ListBox1->count(), 6);
        QCOMPARE(Form1->ListBox1->currentRow(), -1);
    }
}

void AnswersTest::typedAnswer_data()
{
    QTest::addColumn<QString>("zedit");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("right");
    QTest::newRow("small letters") << "HEAD" << "head" << true;
    QTest::newRow("inside a sentence") << "HEAD" << "the head of the list" << true;
    QTest::newRow("first letters only") << "HEAD" << "he" << false;
    QTest::newRow("empty") << "HEAD" << "" << false;
    QTest::newRow("Cyrillic other case") << "голова" << "Голова" << false;
}

void AnswersTest::typedAnswer()
{
    QFETCH(QString, zedit);
    QFETCH(QString, typed);
    QFETCH(bool, right);
    LessonFixture fx;
    const QVariantMap input{{"Edit_x", 20}, {"Edit_y", 300}, {"Edit_w", 200}, {"Edit_h", 24},
                            {"Zedit", zedit}, {"N_werno", 2}};
    start(fx, {LessonFixture::frame(1, input), LessonFixture::frame(2, input)});
    QCOMPARE(Form1->Edit1->geometry(), QRect(20, 300, 200, 24));
    typeAnswer(typed);
    QCOMPARE(fx.messages, QStringList());
    QCOMPARE(currentN(), right ? 2 : 1);
    QCOMPARE(lesson.RightCount, right ? 1 : 0);
    QCOMPARE(lesson.WrongCount, right ? 0 : 1);
    QCOMPARE(Form1->Label2->text(), right ? QString("Верно") : QString("Не верно"));
    QCOMPARE(Form1->Edit1->text(), QString()); // emptied by the presentation
}

void AnswersTest::blankRightAnswerIsAnError()
{
    LessonFixture fx;
    const QVariantMap input{{"Edit_x", 20}, {"Edit_y", 300}, {"Edit_w", 200}, {"Edit_h", 24}, {"Zedit", QVariant()}};
    start(fx, {LessonFixture::frame(1, input), LessonFixture::frame(2)});
    typeAnswer("что-нибудь");
    QCOMPARE(fx.messages.size(), 1);
    QVERIFY2(fx.messages.first().contains("Zedit"), qPrintable(fx.messages.first()));
    QCOMPARE(lesson.WrongCount, 0);
    QCOMPARE(currentN(), 1);
}

void AnswersTest::jumpToMissingFrameIsSaidOnce_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("field");
    QTest::newRow("right click") << "click inside" << "N_werno";
    QTest::newRow("wrong click") << "click outside" << "N_Noy";
    QTest::newRow("right list answer") << "list" << "N_werno";
    QTest::newRow("right typed answer") << "typed" << "N_werno";
    QTest::newRow("help label") << "help" << "N_Noy";
    QTest::newRow("four wrong answers") << "four wrong" << "No_x0";
}

void AnswersTest::jumpToMissingFrameIsSaidOnce()
{
    QFETCH(QString, way);
    QFETCH(QString, field);
    LessonFixture fx;
    QVariantMap first{{"List1_x", 20}, {"List1_y", 300}, {"List1_w", 200}, {"List1_h", 80},
                      {"Memo2", "HEAD\r\nNIL"}, {"Edit_x", 240}, {"Edit_y", 300}, {"Edit_w", 200},
                      {"Edit_h", 24}, {"Kk", 1}, {"N_werno", 2}, {"N_Noy", 1}, {"No_x0", 2}};
    first[field] = 42;
    start(fx, {LessonFixture::frame(1, first), LessonFixture::frame(2)});
    auto answer = [&] {
        if (way == "click inside")
            Form1->Image1MouseUp(Qt::LeftButton, 150, 150);
        else if (way == "click outside")
            Form1->Image1MouseUp(Qt::LeftButton, 10, 10);
        else if (way == "list")
            chooseItem("NIL");
        else if (way == "typed")
            typeAnswer("nil");
        else if (way == "help")
            Form1->Label2Click();
        else
            for (int i = 0; i < 4; ++i) chooseItem("HEAD");
    };
    for (int time = 1; time <= 2; ++time) {
        plat::guarded(answer);
        QCOMPARE(currentN(), 1); // the student stays, as before
    }
    // Said once, with the frame, the field and the number it names.
    QCOMPARE(fx.messages.size(), 1);
    for (const QString& part : {QString("Кадр 1"), field, QString("42")})
        QVERIFY2(fx.messages.first().contains(part), qPrintable(fx.messages.first()));
}

void AnswersTest::keysGoToTheInputBox()
{
    LessonFixture fx;
    const QVariantMap input{{"Edit_x", 20}, {"Edit_y", 300}, {"Edit_w", 200}, {"Edit_h", 24}, {"N_werno", 2}};
    start(fx, {LessonFixture::frame(1, input), LessonFixture::frame(2)});
    QCOMPARE(Form1->focusWidget(), Form1->Edit1);
    // Typed keys reach the box without a click first.
    QTest::keyClicks(Form1->focusWidget(), "nil");
    QTest::keyClick(Form1->focusWidget(), Qt::Key_Return);
    QCOMPARE(currentN(), 2);
    QCOMPARE(lesson.RightCount, 1);
    // A frame without an input box keeps the keys away from every answer control.
    QCOMPARE(Form1->focusWidget(), Form1->Button3);
}

void AnswersTest::listAnswersOnlyWhenChosen()
{
    LessonFixture fx;
    const QVariantMap list{{"List1_x", 20}, {"List1_y", 300}, {"List1_w", 200}, {"List1_h", 80},
                           {"Zedit", "TAIL"}, {"Memo2", "HEAD\r\nNIL\r\nTAIL"}, {"N_werno", 2}};
    start(fx, {LessonFixture::frame(1, list), LessonFixture::frame(2)});
    QListWidget* answers = Form1->ListBox1;

    // Tab into the list: the first item is where the keys start, not an answer.
    QFocusEvent tabIn(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(answers, &tabIn);
    QCoreApplication::processEvents();
    QCOMPARE(lesson.WrongCount + lesson.RightCount, 0);
    QCOMPARE(fx.messages, QStringList());

    // A wrong item chosen with the mouse is answered, and the list is offered afresh:
    // nothing in it looks chosen.
    chooseItem("NIL");
    QCOMPARE(lesson.WrongCount, 1);
    QCOMPARE(currentN(), 1);
    QCOMPARE(answers->selectedItems().size(), 0);
    QCOMPARE(answers->currentRow(), -1);

    // The arrow keys move through the items without answering; Enter answers.
    answers->setFocus();
    pressKey(answers, Qt::Key_Down);
    pressKey(answers, Qt::Key_Down);
    pressKey(answers, Qt::Key_Down);
    QCOMPARE(lesson.WrongCount, 1);
    QCOMPARE(answers->currentItem()->text(), QString("TAIL"));
    pressKey(answers, Qt::Key_Return);
    QCOMPARE(lesson.RightCount, 1);
    QCOMPARE(currentN(), 2);
}

void AnswersTest::fourWrongAnswersJump_data()
{
    QTest::addColumn<int>("kk");
    QTest::addColumn<QList<int>>("framesAfterEachAnswer");
    QTest::newRow("scored frame jumps after the fourth") << 1 << QList<int>{1, 1, 1, 9};
    QTest::newRow("Kk 0 forgives every time") << 0 << QList<int>{1, 1, 1, 1};
}

void AnswersTest::fourWrongAnswersJump()
{
    QFETCH(int, kk);
    QFETCH(QList<int>, framesAfterEachAnswer);
    LessonFixture fx;
    const QVariantMap list{{"List1_x", 20}, {"List1_y", 300}, {"List1_w", 200}, {"List1_h", 80}, {"Kk", kk},
                           {"Zedit", "NIL"}, {"Memo2", "HEAD\r\nNIL"}, {"No_x0", 9}};
    start(fx, {LessonFixture::frame(1, list), LessonFixture::frame(9)});
    for (int expected : framesAfterEachAnswer) {
        chooseItem("HEAD");
        QCOMPARE(currentN(), expected);
    }
    QCOMPARE(lesson.WrongCount, 4);
    QCOMPARE(lesson.WrongStreak, 0);
    QCOMPARE(fx.messages, QStringList());
}

void AnswersTest::helpClick_data()
{
    QTest::addColumn<int>("kk");
    QTest::addColumn<int>("wrongAfter");
    QTest::newRow("scored frame counts the help") << 1 << 3;
    QTest::newRow("other frames only move") << 0 << 2;
}

void AnswersTest::helpClick()
{
    QFETCH(int, kk);
    QFETCH(int, wrongAfter);
    LessonFixture fx;
    start(fx, {LessonFixture::frame(1, {{"Kk", kk}, {"N_Noy", 4}}), LessonFixture::frame(4, {{"Kk", 2}})});
    lesson.WrongCount = 2;
    lesson.WrongStreak = 3;
    // The help label answers a click while it is shown (at start it still says "Справка").
    QVERIFY(!Form1->Label2->isHidden());
    QTest::mouseClick(Form1->Label2, Qt::LeftButton);
    QCOMPARE(currentN(), 4);
    QCOMPARE(lesson.WrongCount, wrongAfter);
    QCOMPARE(lesson.WrongStreak, 0);
    QCOMPARE(Form1->Label2->text(), QString("   Справка    "));
}

void AnswersTest::messageHidesFiveSecondsAfterFirstAnswer()
{
    LessonFixture fx;
    const QVariantMap input{{"Edit_x", 20}, {"Edit_y", 300}, {"Edit_w", 200}, {"Edit_h", 24}};
    start(fx, {LessonFixture::frame(1, input)});
    Form1->Timer2Timer();
    QVERIFY(Form1->Label2->isHidden());
    QVERIFY(!Form1->Timer2->isActive());
    typeAnswer("x");
    QVERIFY(Form1->Timer2->isActive());
    const int left = Form1->Timer2->remainingTime();
    QVERIFY2(left > 4000, qPrintable(QString::number(left)));
    QTRY_VERIFY(Form1->Timer2->remainingTime() < left - 50);
    typeAnswer("y"); // the running timer is not started again
    QVERIFY2(Form1->Timer2->remainingTime() < left - 50, qPrintable(QString::number(Form1->Timer2->remainingTime())));
    QVERIFY(!Form1->Label2->isHidden());
    Form1->Timer2Timer(); // the five seconds are up
    QVERIFY(Form1->Label2->isHidden());
    QVERIFY(!Form1->Timer2->isActive());
    QCOMPARE(Form1->Label2->text(), QString("Не верно")); // the text stays for next time
}

void AnswersTest::statusLineTogglesNote()
{
    LessonFixture fx;
    start(fx, {LessonFixture::frame(1)});
    QVERIFY(!Form1->DBMemo1->isHidden());
    QTest::mouseClick(Form1->Label3, Qt::LeftButton);
    QVERIFY(Form1->DBMemo1->isHidden());
    QTest::mouseClick(Form1->Label3, Qt::LeftButton);
    QVERIFY(!Form1->DBMemo1->isHidden());
}

void AnswersTest::teacherReadsCoordinates()
{
    LessonFixture fx;
    start(fx, {LessonFixture::frame(1)});
    Form1->Label2->setText("Верно");
    QTest::mouseMove(Form1->Image1, QPoint(120, 45));
    QCOMPARE(Form1->Label2->text(), QString("Верно"));
    lesson.TeacherMode = true;
    Form1->FormMouseMove(120, 45);
    QCOMPARE(Form1->Label2->text(), QString(" 120x45 "));
}

void AnswersTest::buttonsAndClosing()
{
    LessonFixture fx;
    start(fx, {LessonFixture::frame(1)});
    fx.showLesson();
    QTest::mouseClick(Form1->Button1, Qt::LeftButton);
    QVERIFY(Itog->isVisible());
    QVERIFY(!Form1->isVisible());

    lesson.TeacherMode = true;
    Form1->Button2Click();
    QVERIFY(Form2->isVisible());
    QCOMPARE(Form2->x(), 50);

    // Closing the lesson window ends the run without results.
    QVERIFY(!fx.ended);
    Form1->close();
    QVERIFY(fx.ended);
    QVERIFY(!Form1->Table1->isOpen());
    QCOMPARE(fx.messages, QStringList());
}

QTEST_MAIN(AnswersTest)
#include "tst_answers.moc"
