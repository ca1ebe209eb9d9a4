// Judging the student's answers and branching: picture clicks, the answer list, the input
// box, the help label, the message timer and the window's own buttons.
#include "fixture.h"

#include "answers.h"
#include "frameeditorwindow.h"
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

// Each test that needs the program makes its own fixture, so counters, messages and the current
// frame never carry over from one test or data row to the next. Answers are given through mouse
// and key events or by calling the lesson window directly, and are then judged by the frame
// reached, the counters in the shared state and the message label.
class AnswersTest : public QObject
{
    Q_OBJECT

private:
    static int currentN(LessonFixture& fx) { return int(fx.frames().asInteger("N")); }
    // Presents the first frame without going through the sign-in, so the register can be empty.
    // The windows stay hidden; a test that checks whether the lesson window is visible has to call
    // showLesson() itself.
    static void start(LessonFixture& fx, const QList<QVariantMap>& frames)
    {
        fx.writeFrames(frames);
        fx.writeRegister({});
        fx.start();
        plat::guarded([&] { fx.lessonWindow().presentCurrentFrame(); });
    }
    // A click on the item, as the student's mouse makes it; the answer follows once the
    // list has finished with the click.
    static void chooseItem(LessonFixture& fx, const QString& text)
    {
        // The exact match tells "NIL", "nil" and "NIL " apart, which listAnswer() depends on.
        const auto items = fx.lessonWindow().answerList()->findItems(text, Qt::MatchExactly);
        QVERIFY2(!items.isEmpty(), qPrintable(text));
        const QPoint at = fx.lessonWindow().answerList()->visualItemRect(items.first()).center();
        // visualItemRect() is in viewport coordinates, so the click goes to the viewport and not
        // to the list widget.
        QTest::mouseClick(fx.lessonWindow().answerList()->viewport(), Qt::LeftButton, {}, at);
        // Lets the deferred answer run; without it the caller would check the counters too early.
        QCoreApplication::processEvents();
    }
    static void pressKey(QWidget* target, Qt::Key key)
    {
        QTest::keyClick(target, key);
        QCoreApplication::processEvents();
    }
    // Replaces whatever the box holds. The answer is judged while Return is being handled, so
    // callers can check the result at once.
    static void typeAnswer(LessonFixture& fx, const QString& text)
    {
        fx.lessonWindow().answerBox()->setText(text);
        QTest::keyClick(fx.lessonWindow().answerBox(), Qt::Key_Return);
    }

private Q_SLOTS:
    // Qt Test runs these private slots in the order declared. A slot ending in _data is not a
    // test: it fills the table for the slot of the same name, which then runs once for each row.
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

// Cyrillic keeps its case, "ё" included, so Cyrillic answers must match letter for letter while
// Latin ones need not. The data rows for list and typed answers build on this.
void AnswersTest::upperCasesLatinOnly()
{
    QCOMPARE(comparableAnswer("head -> nil, Узел ё"), QString("HEAD -> NIL, Узел ё"));
}

void AnswersTest::pictureClick_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("right");
    // The answer rectangle (100,100)-(200,200) is open: its edges are outside.
    QTest::newRow("inside") << QPoint(150, 150) << int(Qt::LeftButton) << true;
    QTest::newRow("left edge") << QPoint(100, 150) << int(Qt::LeftButton) << false;
    // The smallest x that counts: 101 lies strictly between 100 and 200, while 100 in the row
    // above does not.
    QTest::newRow("just inside left") << QPoint(101, 150) << int(Qt::LeftButton) << true;
    QTest::newRow("right edge") << QPoint(200, 150) << int(Qt::LeftButton) << false;
    QTest::newRow("top edge") << QPoint(150, 100) << int(Qt::LeftButton) << false;
    QTest::newRow("bottom edge") << QPoint(150, 200) << int(Qt::LeftButton) << false;
    // Either mouse button answers, and the point is judged in the same way.
    QTest::newRow("right button inside") << QPoint(150, 150) << int(Qt::RightButton) << true;
    QTest::newRow("far away") << QPoint(500, 20) << int(Qt::LeftButton) << false;
}

void AnswersTest::pictureClick()
{
    QFETCH(QPoint, at);
    QFETCH(int, button);
    QFETCH(bool, right);
    LessonFixture fx;
    // The two branches lead to different frames, 2 for right and 3 for wrong, so the frame number
    // alone shows which one was taken.
    start(fx, {LessonFixture::frame(1, {{"N_werno", 2}, {"N_Noy", 3}}), LessonFixture::frame(2),
               LessonFixture::frame(3)});
    // A real click on the picture, as the student makes it.
    QTest::mouseClick(fx.lessonWindow().pictureBox(), Qt::MouseButton(button), {}, at);
    QCOMPARE(fx.messages, QStringList());
    QCOMPARE(currentN(fx), right ? 2 : 3);
    QCOMPARE(fx.state().rightCount, right ? 1 : 0);
    QCOMPARE(fx.state().wrongCount, right ? 0 : 1);
    QCOMPARE(fx.state().wrongStreak, right ? 0 : 1);
    QCOMPARE(fx.lessonWindow().answerMessage()->text(), right ? QString("Верно") : QString("Не верно"));
    QVERIFY(!fx.lessonWindow().answerMessage()->isHidden());
    // A running timer means the message will be hidden again later.
    QVERIFY(fx.lessonWindow().messageTimer()->isActive());
    // The frame reached has been presented.
    QCOMPARE(fx.lessonWindow().statusLine()->text(), QString("Страница N %1   Верно-%2  неверно-%3")
                                                         .arg(currentN(fx))
                                                         .arg(fx.state().rightCount)
                                                         .arg(fx.state().wrongCount));
}

void AnswersTest::pictureClickCountsOnlyOnScoredFrames_data()
{
    QTest::addColumn<QVariantMap>("clicked");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<int>("expectedN");
    QTest::addColumn<int>("right");
    QTest::addColumn<int>("wrong");
    QTest::addColumn<QString>("message"); // empty: no message shown
    // The Kk of the frame reached matters here: the clicked frame 1 has Kk 1, but frame 5 has Kk
    // 0, so the right answer is praised and not counted.
    QTest::newRow("right to Kk 0") << QVariantMap{{"N_werno", 5}} << QPoint(150, 150) << 5 << 0 << 0 << "Верно";
    // A wrong click that lands on a Kk 0 frame is neither counted nor announced.
    QTest::newRow("wrong to Kk 0") << QVariantMap{{"N_Noy", 5}} << QPoint(10, 10) << 5 << 0 << 0 << "";
    // The jump to 77 fails and the student stays on frame 1, whose Kk is 1, so the answer still
    // counts.
    QTest::newRow("right, no such frame") << QVariantMap{{"N_werno", 77}} << QPoint(150, 150) << 1 << 1 << 0
                                          << "Верно";
    // With no left bound even x = 0 is inside, as 0 is below 200 and y = 150 lies between 100 and
    // 200.
    QTest::newRow("blank left bound is below all") << QVariantMap{{"Yes_x0", QVariant()}} << QPoint(0, 150) << 2
                                                   << 1 << 0 << "Верно";
    // With no right bound no x is small enough, so (150,150), normally inside, is wrong and N_Noy
    // keeps the student on frame 1.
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
    fx.lessonWindow().hideAnswerMessage(); // the start-up "Справка" is gone by the time a student answers
    plat::guarded([&] { fx.lessonWindow().answerWithClick(Qt::LeftButton, at.x(), at.y()); });
    // A jump to a frame that is not there keeps the student in place, and says so.
    const bool jumpsNowhere = clicked.value("N_werno") == 77;
    // A row without N_werno yields an invalid QVariant here, which does not equal 77, so it
    // expects no message.
    QCOMPARE(fx.messages.size(), jumpsNowhere ? 1 : 0);
    QCOMPARE(currentN(fx), expectedN);
    QCOMPARE(fx.state().rightCount, right);
    QCOMPARE(fx.state().wrongCount, wrong);
    // This holds for the row without a message only because the start-up text was hidden before
    // the click.
    QCOMPARE(fx.lessonWindow().answerMessage()->isHidden(), message.isEmpty());
    if (!message.isEmpty())
        QCOMPARE(fx.lessonWindow().answerMessage()->text(), message);
}

// The whole item has to equal Zedit once Latin letters are raised: "nil" becomes "NIL" and
// matches, but "NIL " keeps its blank and does not.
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
    // The lines of Memo2 become the items of the list. All the lookalikes are offered together, so
    // each row must pick out exactly its own.
    const QString items = QStringList{"HEAD", "NIL", "nil", "NIL ", "узел", "УЗЕЛ"}.join("\r\n");
    const QVariantMap list{{"List1_x", 20}, {"List1_y", 300}, {"List1_w", 200}, {"List1_h", 120},
                           {"Zedit", zedit}, {"Memo2", items}, {"N_werno", 2}, {"Kk", 0}};
    start(fx, {LessonFixture::frame(1, list), LessonFixture::frame(2)});
    chooseItem(fx, item);
    QCOMPARE(fx.messages, QStringList());
    QCOMPARE(currentN(fx), right ? 2 : 1); // Kk plays no part
    QCOMPARE(fx.state().rightCount, right ? 1 : 0);
    // A wrong list answer counts even though the student stays on frame 1 with Kk 0, unlike a
    // wrong picture click that lands on such a frame.
    QCOMPARE(fx.state().wrongCount, right ? 0 : 1);
    // Messages for list answers have a blank on each side; those for clicks and typed answers have
    // none.
    QCOMPARE(fx.lessonWindow().answerMessage()->text(), right ? QString(" Верно ") : QString(" Не верно "));
    if (!right) {
        // The same frame again: list refilled, nothing chosen.
        QCOMPARE(fx.lessonWindow().answerList()->count(), 6);
        QCOMPARE(fx.lessonWindow().answerList()->currentRow(), -1);
    }
}

// A typed answer is right when it contains Zedit, not the other way round: "the head of the list"
// contains HEAD after upper-casing, while "he" is only a part of it.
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
    // Both frames have an input box, so the last check, that the box was emptied, means something
    // whether the student moves on or stays.
    start(fx, {LessonFixture::frame(1, input), LessonFixture::frame(2, input)});
    // The four Edit fields are used directly as position and size in pixels.
    QCOMPARE(fx.lessonWindow().answerBox()->geometry(), QRect(20, 300, 200, 24));
    typeAnswer(fx, typed);
    QCOMPARE(fx.messages, QStringList());
    QCOMPARE(currentN(fx), right ? 2 : 1);
    QCOMPARE(fx.state().rightCount, right ? 1 : 0);
    QCOMPARE(fx.state().wrongCount, right ? 0 : 1);
    QCOMPARE(fx.lessonWindow().answerMessage()->text(), right ? QString("Верно") : QString("Не верно"));
    QCOMPARE(fx.lessonWindow().answerBox()->text(), QString()); // emptied by the presentation
}

// Every text contains an empty string, so a blank Zedit treated as empty text would accept
// anything. Instead a message names the field, and the answer is neither counted nor followed by a
// move.
void AnswersTest::blankRightAnswerIsAnError()
{
    LessonFixture fx;
    const QVariantMap input{{"Edit_x", 20}, {"Edit_y", 300}, {"Edit_w", 200}, {"Edit_h", 24}, {"Zedit", QVariant()}};
    start(fx, {LessonFixture::frame(1, input), LessonFixture::frame(2)});
    typeAnswer(fx, "что-нибудь");
    QCOMPARE(fx.messages.size(), 1);
    QVERIFY2(fx.messages.first().contains("Zedit"), qPrintable(fx.messages.first()));
    QCOMPARE(fx.state().wrongCount, 0);
    QCOMPARE(currentN(fx), 1);
}

// "way" picks the kind of answer in the test below, and "field" is the frame number that this kind
// of answer follows.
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
    // Only frames 1 and 2 exist, so 42 leads nowhere. The other targets stay valid, so a message
    // can come only from the field under test.
    first[field] = 42;
    start(fx, {LessonFixture::frame(1, first), LessonFixture::frame(2)});
    auto answer = [&] {
        if (way == "click inside")
            fx.lessonWindow().answerWithClick(Qt::LeftButton, 150, 150);
        else if (way == "click outside")
            fx.lessonWindow().answerWithClick(Qt::LeftButton, 10, 10);
        else if (way == "list")
            chooseItem(fx, "NIL");
        else if (way == "typed")
            typeAnswer(fx, "nil");
        else if (way == "help")
            fx.lessonWindow().openHelp();
        else
            for (int i = 0; i < 4; ++i) chooseItem(fx, "HEAD");
    };
    // The second round gives the same answers again and must not add another message.
    for (int time = 1; time <= 2; ++time) {
        plat::guarded(answer);
        QCOMPARE(currentN(fx), 1); // the student stays, as before
    }
    // Said once, with the frame, the field and the number it names.
    QCOMPARE(fx.messages.size(), 1);
    // Only these parts are looked for, so the rest of the wording may change freely.
    for (const QString& part : {QString("Кадр 1"), field, QString("42")})
        QVERIFY2(fx.messages.first().contains(part), qPrintable(fx.messages.first()));
}

void AnswersTest::keysGoToTheInputBox()
{
    LessonFixture fx;
    // Zedit keeps its default NIL, so the "nil" typed below is right and leads to frame 2, which
    // has no input box.
    const QVariantMap input{{"Edit_x", 20}, {"Edit_y", 300}, {"Edit_w", 200}, {"Edit_h", 24}, {"N_werno", 2}};
    start(fx, {LessonFixture::frame(1, input), LessonFixture::frame(2)});
    // focusWidget() gives the child that holds the focus within its window, so this works although
    // the window is hidden and not active.
    QCOMPARE(fx.lessonWindow().focusWidget(), fx.lessonWindow().answerBox());
    // Typed keys reach the box without a click first.
    QTest::keyClicks(fx.lessonWindow().focusWidget(), "nil");
    QTest::keyClick(fx.lessonWindow().focusWidget(), Qt::Key_Return);
    QCOMPARE(currentN(fx), 2);
    QCOMPARE(fx.state().rightCount, 1);
    // A frame without an input box keeps the keys away from every answer control.
    QCOMPARE(fx.lessonWindow().focusWidget(), fx.lessonWindow().focusKeeper());
}

void AnswersTest::listAnswersOnlyWhenChosen()
{
    LessonFixture fx;
    const QVariantMap list{{"List1_x", 20}, {"List1_y", 300}, {"List1_w", 200}, {"List1_h", 80},
                           {"Zedit", "TAIL"}, {"Memo2", "HEAD\r\nNIL\r\nTAIL"}, {"N_werno", 2}};
    start(fx, {LessonFixture::frame(1, list), LessonFixture::frame(2)});
    QListWidget* answers = fx.lessonWindow().answerList();

    // Tab into the list: the first item is where the keys start, not an answer.
    QFocusEvent tabIn(QEvent::FocusIn, Qt::TabFocusReason);
    // The event is sent straight to the list, so the test does not depend on the window being
    // active.
    QCoreApplication::sendEvent(answers, &tabIn);
    QCoreApplication::processEvents();
    QCOMPARE(fx.state().wrongCount + fx.state().rightCount, 0);
    QCOMPARE(fx.messages, QStringList());

    // A wrong item chosen with the mouse is answered, and the list is offered afresh:
    // nothing in it looks chosen.
    chooseItem(fx, "NIL");
    QCOMPARE(fx.state().wrongCount, 1);
    QCOMPARE(currentN(fx), 1);
    QCOMPARE(answers->selectedItems().size(), 0);
    QCOMPARE(answers->currentRow(), -1);

    // The arrow keys move through the items without answering; Enter answers.
    answers->setFocus();
    // Three presses end on TAIL, the last of the three items. The wrong count is still 1
    // afterwards, so passing over HEAD and NIL was not taken as an answer.
    pressKey(answers, Qt::Key_Down);
    pressKey(answers, Qt::Key_Down);
    pressKey(answers, Qt::Key_Down);
    QCOMPARE(fx.state().wrongCount, 1);
    QCOMPARE(answers->currentItem()->text(), QString("TAIL"));
    // TAIL equals Zedit, so Enter gives the right answer and N_werno leads to frame 2.
    pressKey(answers, Qt::Key_Return);
    QCOMPARE(fx.state().rightCount, 1);
    QCOMPARE(currentN(fx), 2);
}

void AnswersTest::fourWrongAnswersJump_data()
{
    QTest::addColumn<int>("kk");
    QTest::addColumn<QList<int>>("framesAfterEachAnswer");
    // The first three wrong answers keep the student on frame 1; the fourth follows No_x0 to frame
    // 9.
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
        chooseItem(fx, "HEAD");
        QCOMPARE(currentN(fx), expected);
    }
    // All four answers are counted with either Kk. The streak is 0 in both rows, so after a jump
    // four more wrong answers are needed for the next one.
    QCOMPARE(fx.state().wrongCount, 4);
    QCOMPARE(fx.state().wrongStreak, 0);
    QCOMPARE(fx.messages, QStringList());
}

// The test starts with two wrong answers, so 3 means the help was counted as one more and 2 means
// it was not.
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
    // Frame 4 has Kk 2 in both rows, so the difference in the count comes from the Kk of frame 1,
    // the frame the student leaves.
    start(fx, {LessonFixture::frame(1, {{"Kk", kk}, {"N_Noy", 4}}), LessonFixture::frame(4, {{"Kk", 2}})});
    fx.state().wrongCount = 2;
    // Preset above zero so that the reset of the streak by the help can be seen.
    fx.state().wrongStreak = 3;
    // The help label answers a click while it is shown (at start it still says "Справка").
    QVERIFY(!fx.lessonWindow().answerMessage()->isHidden());
    QTest::mouseClick(fx.lessonWindow().answerMessage(), Qt::LeftButton);
    QCOMPARE(currentN(fx), 4);
    QCOMPARE(fx.state().wrongCount, wrongAfter);
    QCOMPARE(fx.state().wrongStreak, 0);
    QCOMPARE(fx.lessonWindow().answerMessage()->text(), QString("   Справка    "));
}

void AnswersTest::messageHidesFiveSecondsAfterFirstAnswer()
{
    LessonFixture fx;
    const QVariantMap input{{"Edit_x", 20}, {"Edit_y", 300}, {"Edit_w", 200}, {"Edit_h", 24}};
    start(fx, {LessonFixture::frame(1, input)});
    LessonWindow& lesson = fx.lessonWindow();
    const QTimer* timer = lesson.messageTimer();
    // Hiding the message also stops its timer, which gives the test a known starting point.
    lesson.hideAnswerMessage();
    QVERIFY(lesson.answerMessage()->isHidden());
    QVERIFY(!timer->isActive());
    typeAnswer(fx, "x");
    QVERIFY(timer->isActive());
    // Read right after the answer; asking for more than 4000 of the 5000 ms leaves a slow machine
    // some slack.
    const int left = timer->remainingTime();
    QVERIFY2(left > 4000, qPrintable(QString::number(left)));
    // Waits until the timer has visibly run down, or a restart could not be told from a timer left
    // alone. With 4990 ms left it waits for less than 4940, and a restart by the next answer would
    // bring it back to about 5000.
    QTRY_VERIFY(timer->remainingTime() < left - 50);
    typeAnswer(fx, "y"); // the running timer is not started again
    QVERIFY2(timer->remainingTime() < left - 50, qPrintable(QString::number(timer->remainingTime())));
    QVERIFY(!lesson.answerMessage()->isHidden());
    // Called directly to stand for the timeout, so the test need not wait for it.
    lesson.hideAnswerMessage(); // the five seconds are up
    QVERIFY(lesson.answerMessage()->isHidden());
    QVERIFY(!timer->isActive());
    QCOMPARE(lesson.answerMessage()->text(), QString("Не верно")); // the text stays for next time
}

void AnswersTest::statusLineTogglesNote()
{
    LessonFixture fx;
    start(fx, {LessonFixture::frame(1)});
    QVERIFY(!fx.lessonWindow().frameNote()->isHidden());
    // Two clicks are needed to show that the note is hidden and then brought back.
    QTest::mouseClick(fx.lessonWindow().statusLine(), Qt::LeftButton);
    QVERIFY(fx.lessonWindow().frameNote()->isHidden());
    QTest::mouseClick(fx.lessonWindow().statusLine(), Qt::LeftButton);
    QVERIFY(!fx.lessonWindow().frameNote()->isHidden());
}

void AnswersTest::teacherReadsCoordinates()
{
    LessonFixture fx;
    start(fx, {LessonFixture::frame(1)});
    // A known text, so that any change made by moving the pointer would show. Outside teacher mode
    // it must stay.
    fx.lessonWindow().answerMessage()->setText("Верно");
    QTest::mouseMove(fx.lessonWindow().pictureBox(), QPoint(120, 45));
    QCOMPARE(fx.lessonWindow().answerMessage()->text(), QString("Верно"));
    fx.state().teacherMode = true;
    // In teacher mode the same label shows x, then y, in place of the answer message.
    fx.lessonWindow().showPointerPosition(120, 45);
    QCOMPARE(fx.lessonWindow().answerMessage()->text(), QString(" 120x45 "));
}

void AnswersTest::buttonsAndClosing()
{
    LessonFixture fx;
    start(fx, {LessonFixture::frame(1)});
    // The window has to be really shown first, or the check that the finish button hides it would
    // pass without the button doing anything.
    fx.showLesson();
    QTest::mouseClick(fx.lessonWindow().finishButton(), Qt::LeftButton);
    QVERIFY(fx.resultsWindow().isVisible());
    QVERIFY(!fx.lessonWindow().isVisible());

    fx.state().teacherMode = true;
    fx.lessonWindow().openEditor();
    QVERIFY(fx.frameEditorWindow().isVisible());
    QCOMPARE(fx.frameEditorWindow().x(), 50);

    // Closing the lesson window ends the run without results.
    QVERIFY(!fx.ended);
    fx.lessonWindow().close();
    // Set by the fixture's hook. The program object still exists at this point, so its frame table
    // can be asked whether it was closed.
    QVERIFY(fx.ended);
    QVERIFY(!fx.frames().isOpen());
    QCOMPARE(fx.messages, QStringList());
}

// The test class is declared in this .cpp, so its moc output has to be included after it.
QTEST_MAIN(AnswersTest)
#include "tst_answers.moc"
