// The main window: the start page, the tests panel and its radio buttons, the menu items
// that open their window on every click, F1 from any window, the way back to the pages,
// and the exit question whose Cancel keeps everything as it was.

#include "fixture.h"

#include "helpwindow.h"
#include "practicetestwindow.h"
#include "splashwindow.h"
#include "textbookwindow.h"
#include "theorytestwindow.h"

#include "web/webview.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

#include <memory>

// Each test makes its own RadixFixture, so files, windows and recorded boxes do not carry over
// between tests. A slot ending in _data fills the table for the slot of the same name without that
// ending, which then runs once per row. Window activation arrives from the display as an event, so
// tests that depend on the active window wait for it before they send keys or go on.
class MainWindowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startUp();
    void startUpReportsEachMissingFile();
    void startPageThatCannotBeShown_data();
    void startPageThatCannotBeShown();
    void radioButtonsOpenTheirTest();
    void sameChoiceOpensAgain_data();
    void sameChoiceOpensAgain();
    void menuItemsOpenEveryTime();
    void openWindowComesToFront();
    void helpKeyFromEveryWindow_data();
    void helpKeyFromEveryWindow();
    void focusGoesBackWhenAWindowCloses();
    void wayBackToThePages();
    void enterPressesCheckYourself();
    void enterPressesFocusedNext_data();
    void enterPressesFocusedNext();
    void exitQuestion_data();
    void exitQuestion();
};

void MainWindowTest::startUp()
{
    RadixFixture fx;
    fx.start();
    // The fixture's untouched folder is complete, so creating the windows must raise no message at
    // all.
    QVERIFY(fx.boxes.isEmpty());
    QCOMPARE(plat::applicationTitle(), QString("Тестирование"));
    QCOMPARE(fx.textbook()->windowTitle(), QString("Тестирование"));
    QCOMPARE(fx.theory()->windowTitle(), QString("Проверим знание теории"));
    QCOMPARE(fx.practice()->windowTitle(), QString("Практические упражнения"));
    QCOMPARE(fx.textbook()->pageView()->url(),
             QUrl::fromLocalFile(QDir(fx.folder()).filePath("Здравствуйте.htm")));
    // The fade starts from opposite ends: the main window at 0 and the splash at 255.
    QCOMPARE(fx.textbook()->opacityLevel(), 0);
    QCOMPARE(fx.splash()->opacityLevel(), 255);
    QVERIFY(fx.splash()->fadeTimer()->isActive()); // ticking from creation
    // The main window is still hidden, so isVisible() would be false for any child. isVisibleTo()
    // asks whether the panel would appear once its window is shown.
    QVERIFY(!fx.textbook()->testsPanel()->isVisibleTo(fx.textbook()));
    QVERIFY(!fx.textbook()->theoryChoice()->isChecked() && !fx.textbook()->practiceChoice()->isChecked());
    // The help menu object exists, but its entry must not be in the menu bar.
    QVERIFY(!fx.textbook()->menuBar()->actions().contains(fx.textbook()->helpMenu()->menuAction()));
    for (QWidget* w : QList<QWidget*>{fx.textbook(), fx.help(), fx.splash(), fx.theory(), fx.practice()})
        QVERIFY(!w->isVisible());

    // The event loop shows the main window first; its showing shows the splash.
    fx.textbook()->show();
    QVERIFY(fx.splash()->isVisible());
    QVERIFY(fx.splash()->fadeTimer()->isActive());
}

void MainWindowTest::startUpReportsEachMissingFile()
{
    RadixFixture fx;
    // Four files go but three messages are expected: with "wopros.dll" gone, the theory test never
    // gets as far as reporting "otwet.dll".
    for (const char* name : {"Справка.txt", "wopros.dll", "otwet.dll", "otwet1.dll"})
        fx.remove(QString::fromUtf8(name));
    fx.start();
    // In the order the windows are created; the theory test stops at its question file.
    const QStringList texts = fx.messages();
    // Checked before the indexing below, which would go out of range on a shorter list.
    QCOMPARE(texts.size(), 3);
    // Messages give paths with the platform's separators, so the expected path is converted in the
    // same way.
    QVERIFY2(texts[0].contains(QDir::toNativeSeparators(fx.path("Справка.txt"))), qPrintable(texts[0]));
    QVERIFY2(texts[1].contains(QDir::toNativeSeparators(fx.path("wopros.dll"))), qPrintable(texts[1]));
    QVERIFY2(texts[2].contains(QDir::toNativeSeparators(fx.path("otwet1.dll"))), qPrintable(texts[2]));
    // The help window says why it has nothing to show.
    QVERIFY2(fx.help()->textView()->toPlainText().startsWith("Справка недоступна."),
             qPrintable(fx.help()->textView()->toPlainText()));
    QVERIFY(fx.help()->textView()->toPlainText().contains(texts[0]));
    // Two one-line questions, each followed by a separator line, make 4 lines. The missing answer
    // file must not discard them.
    QCOMPARE(fx.practice()->run().lineCount(), 4); // its question file did load
    QVERIFY(fx.textbook() && fx.splash() && fx.theory());
}

void MainWindowTest::startPageThatCannotBeShown_data()
{
    QTest::addColumn<bool>("directory");
    QTest::addColumn<QString>("message");
    // The test puts the full path of the start page in place of %1.
    QTest::newRow("missing") << false << "Не найдена начальная страница учебника: %1";
    QTest::newRow("a directory in its place") << true
                                              << "Вместо начальной страницы учебника в папке лежит каталог: %1";
}

void MainWindowTest::startPageThatCannotBeShown()
{
    QFETCH(bool, directory);
    QFETCH(QString, message);
    RadixFixture fx;
    fx.remove("Здравствуйте.htm");
    // The directory takes the name of the file just removed, so the path exists but holds no page.
    // A plain test for existence would miss this case.
    if (directory) QVERIFY(QDir(fx.folder()).mkdir("Здравствуйте.htm"));
    fx.start();
    const QString expected = message.arg(QDir::toNativeSeparators(fx.path("Здравствуйте.htm")));
    // Comparing whole lists also proves that the start page's problem is reported once and that no
    // other file is complained about.
    QCOMPARE(fx.messages(), QStringList{expected});
    QCOMPARE(fx.boxes[0].icon, QMessageBox::Critical);
    // The page view says the same in Russian, in place of the browser's English page.
    fx.showMain();
    QVERIFY(fx.textbook()->pageView()->engine());
    QWebEnginePage* page = fx.textbook()->pageView()->engine()->page();
    // Answers may still arrive after the test has ended.
    auto shown = std::make_shared<QString>();
    // toPlainText() answers later through its callback, so each poll sends a new request and then
    // looks at what earlier ones delivered. The comma expression joins both steps in the one
    // condition the macro accepts. The callback holds its own share of the string, which therefore
    // outlives this function if a reply comes late.
    QTRY_VERIFY_WITH_TIMEOUT(
        (page->toPlainText([shown](const QString& text) { *shown = text; }), shown->contains(expected)), 30000);
}

void MainWindowTest::radioButtonsOpenTheirTest()
{
    RadixFixture fx;
    fx.start();
    fx.showMain();
    QTest::mouseClick(fx.textbook()->checkYourselfButton(), Qt::LeftButton);
    QVERIFY(fx.textbook()->testsPanel()->isVisible());
    QVERIFY(fx.textbook()->testsFrame()->isVisible());

    QTest::mouseClick(fx.textbook()->theoryChoice(), Qt::LeftButton);
    QVERIFY(fx.theory()->isVisible());
    QVERIFY(!fx.practice()->isVisible());
    QVERIFY(!fx.textbook()->theoryTestAction()->isChecked()); // the mark is never seen
    QVERIFY(fx.textbook()->theoryChoice()->isChecked());
    QVERIFY(fx.textbook()->testsPanel()->isVisible());

    // The same choice again, in a row: the button stays selected and the test opens again.
    fx.theory()->hide();
    QTest::mouseClick(fx.textbook()->theoryChoice(), Qt::LeftButton);
    QVERIFY(fx.theory()->isVisible());
    QVERIFY(fx.textbook()->theoryChoice()->isChecked());

    // Choosing the other test must uncheck the first radio button, and going back to the first
    // must open its window again.
    QTest::mouseClick(fx.textbook()->practiceChoice(), Qt::LeftButton);
    QVERIFY(fx.practice()->isVisible());
    QVERIFY(!fx.textbook()->theoryChoice()->isChecked());
    QTest::mouseClick(fx.textbook()->theoryChoice(), Qt::LeftButton);
    QVERIFY(fx.theory()->isVisible());
}

void MainWindowTest::sameChoiceOpensAgain_data()
{
    QTest::addColumn<bool>("practice");
    QTest::addColumn<bool>("keyboard"); // Space on the focused button instead of a click
    QTest::newRow("theory, click") << false << false;
    QTest::newRow("theory, Space") << false << true;
    QTest::newRow("practice, click") << true << false;
    QTest::newRow("practice, Space") << true << true;
}

// Pressing a radio button that is already checked does not change its state, so no toggled signal
// comes. The second round therefore fails if opening the test depends on the change and not on the
// press itself.
void MainWindowTest::sameChoiceOpensAgain()
{
    QFETCH(bool, practice);
    QFETCH(bool, keyboard);
    RadixFixture fx;
    fx.start();
    fx.showMain();
    QTest::mouseClick(fx.textbook()->checkYourselfButton(), Qt::LeftButton);
    QRadioButton* choice = practice ? fx.textbook()->practiceChoice() : fx.textbook()->theoryChoice();
    // The two windows have different types, so both are cast to their common base for the
    // conditional expression. The test window is then handled alike in all four rows.
    TestWindow* test =
        practice ? static_cast<TestWindow*>(fx.practice()) : static_cast<TestWindow*>(fx.theory());
    for (int time = 1; time <= 2; ++time) {
        if (keyboard) {
            // Focus is set anew in each round, because the test window opened in the round before
            // may have taken it.
            choice->setFocus();
            QTest::keyClick(choice, Qt::Key_Space);
        } else {
            QTest::mouseClick(choice, Qt::LeftButton);
        }
        QVERIFY2(test->isVisible(), qPrintable(QString("choice %1").arg(time)));
        QVERIFY(choice->isChecked());
        // The test ends and closes; the choice stays selected on the panel.
        test->close();
        QVERIFY(!test->isVisible());
    }
}

void MainWindowTest::menuItemsOpenEveryTime()
{
    RadixFixture fx;
    fx.start();
    fx.showMain();
    for (QAction* item : {fx.textbook()->theoryTestAction(), fx.textbook()->practiceTestAction(),
                          fx.textbook()->helpAction()}) {
        // Pairs each menu item with the window it must open; whatever is neither test's item is
        // the help item.
        QWidget* window = item == fx.textbook()->theoryTestAction()     ? static_cast<QWidget*>(fx.theory())
                          : item == fx.textbook()->practiceTestAction() ? static_cast<QWidget*>(fx.practice())
                                                                        : static_cast<QWidget*>(fx.help());
        // The second round repeats the trigger after hiding the window. An item left checked by
        // the first would show up in the isChecked() test.
        for (int click = 0; click < 2; ++click) {
            window->hide();
            item->trigger();
            QVERIFY2(window->isVisible(), qPrintable(item->objectName()));
            QVERIFY(!item->isChecked());
        }
        window->close();
    }
    // Each click opened only its own window.
    fx.theory()->hide();
    fx.practice()->hide();
    fx.textbook()->practiceTestAction()->trigger();
    QVERIFY(fx.practice()->isVisible() && !fx.theory()->isVisible() && !fx.help()->isVisible());
}

void MainWindowTest::openWindowComesToFront()
{
    RadixFixture fx;
    fx.start();
    fx.showMain();
    fx.textbook()->theoryTestAction()->trigger();
    QTest::mouseClick(fx.theory()->startButton(), Qt::LeftButton);
    // "C" differs from the letter checked at creation, so a fall back to the initial choice would
    // be noticed below.
    fx.theory()->letterButton("C")->setChecked(true);
    fx.textbook()->practiceTestAction()->trigger();
    // The practice window must really be in front first; otherwise the theory window could still
    // be active and the next wait would prove nothing.
    QVERIFY(QTest::qWaitForWindowActive(fx.practice()));

    fx.textbook()->theoryTestAction()->trigger();
    QVERIFY(QTest::qWaitForWindowActive(fx.theory()));
    // Brought to the front as it was: the run goes on at question 1.
    QCOMPARE(fx.theory()->run().askedCount, 1);
    QVERIFY(fx.theory()->letterButton("C")->isChecked());
    QVERIFY(fx.theory()->questionDisplay()->isVisible());
}

void MainWindowTest::helpKeyFromEveryWindow_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("main window") << "textbook";
    QTest::newRow("theory test") << "theory";
    QTest::newRow("practice test, in the answer field") << "practice";
}

void MainWindowTest::helpKeyFromEveryWindow()
{
    QFETCH(QString, window);
    RadixFixture fx;
    fx.start();
    fx.showMain();
    // The three windows share the base plat::Form, which is enough to show and activate any of
    // them. A row name other than "theory" or "practice" falls through to the main window.
    plat::Form* front = window == "theory"     ? static_cast<plat::Form*>(fx.theory())
                        : window == "practice" ? static_cast<plat::Form*>(fx.practice())
                                               : static_cast<plat::Form*>(fx.textbook());
    front->showActive();
    QVERIFY(QTest::qWaitForWindowActive(front));
    QWidget* target = front;
    // The answer field is used once the test has been started. Sending F1 to the field and not to
    // the window checks that a line edit with its own key handling does not swallow it.
    if (front == fx.practice()) {
        QTest::mouseClick(fx.practice()->startButton(), Qt::LeftButton);
        target = fx.practice()->answerField();
    }
    // Makes sure that the help window seen after the key press was opened by it.
    QVERIFY(!fx.help()->isVisible());
    QTest::keyClick(target, Qt::Key_F1);
    QVERIFY(fx.help()->isVisible());
    QVERIFY(!fx.textbook()->helpAction()->isChecked());
    QVERIFY(fx.help()->focusTimer()->isActive());
}

// Opens three windows on top of one another, main, theory and help, then closes them from the top.
// Each is waited for until active before the next opens, so the order in which they held the focus
// is settled when the way back is checked.
void MainWindowTest::focusGoesBackWhenAWindowCloses()
{
    RadixFixture fx;
    fx.start();
    fx.showMain();
    QVERIFY(QTest::qWaitForWindowActive(fx.textbook()));
    fx.textbook()->theoryTestAction()->trigger();
    QVERIFY(QTest::qWaitForWindowActive(fx.theory()));
    QTest::keyClick(fx.theory(), Qt::Key_F1);
    QVERIFY(QTest::qWaitForWindowActive(fx.help()));

    // The help window goes back to the test it was opened over...
    fx.help()->close();
    QVERIFY(QTest::qWaitForWindowActive(fx.theory()));
    // ...and the finished test to the main window, where F1 still answers.
    QTest::mouseClick(fx.theory()->startButton(), Qt::LeftButton);
    // Both clicks submit the "A" checked at creation, and the fixture's answers are "A" and "A".
    // The first brings question 2; the second ends the run with two right out of two, hence the
    // grade 5.
    QTest::mouseClick(fx.theory()->nextButton(), Qt::LeftButton);
    QTest::mouseClick(fx.theory()->nextButton(), Qt::LeftButton);
    QCOMPARE(fx.messages(), QStringList{"Ваша оценка - 5"});
    QVERIFY(QTest::qWaitForWindowActive(fx.textbook()));
    // The key goes to whichever window is active, not to a fixed pointer, so it would miss the
    // main window if the focus had not come back there.
    QTest::keyClick(QApplication::activeWindow(), Qt::Key_F1);
    QVERIFY(fx.help()->isVisible());
}

void MainWindowTest::wayBackToThePages()
{
    RadixFixture fx;
    fx.start();
    fx.showMain();
    QTest::mouseClick(fx.textbook()->checkYourselfButton(), Qt::LeftButton);
    QTest::mouseClick(fx.textbook()->practiceChoice(), Qt::LeftButton);
    // Hidden before going back, so the last check can tell that returning to the panel with a
    // choice still selected does not reopen the test.
    fx.practice()->hide();
    QTest::mouseClick(fx.textbook()->backButton(), Qt::LeftButton);
    QVERIFY(!fx.textbook()->testsPanel()->isVisible());
    QVERIFY(fx.textbook()->pageView()->isVisible());
    // "Проверь себя" covers the page again, with the choice as it was.
    QTest::mouseClick(fx.textbook()->checkYourselfButton(), Qt::LeftButton);
    QVERIFY(fx.textbook()->testsPanel()->isVisible());
    QVERIFY(fx.textbook()->practiceChoice()->isChecked());
    QVERIFY(!fx.practice()->isVisible());
}

void MainWindowTest::enterPressesCheckYourself()
{
    RadixFixture fx;
    fx.start();
    fx.showMain();
    QVERIFY(QTest::qWaitForWindowActive(fx.textbook()));
    // Focus is set explicitly, so this first part covers Enter on the button itself; the focus on
    // the theory choice afterwards comes from opening the panel.
    fx.textbook()->checkYourselfButton()->setFocus();
    QTest::keyClick(fx.textbook()->checkYourselfButton(), Qt::Key_Return);
    QVERIFY(fx.textbook()->testsPanel()->isVisible());
    // Enter on the selected test's radio button is the window's Enter too: nothing opens.
    QCOMPARE(QApplication::focusWidget(), fx.textbook()->theoryChoice());
    // Enter must not act like Space here: the radio button has the focus, yet its test stays
    // closed.
    QTest::keyClick(fx.textbook()->theoryChoice(), Qt::Key_Return);
    QVERIFY(!fx.theory()->isVisible());
    // A focused button takes Enter itself.
    fx.textbook()->backButton()->setFocus();
    QTest::keyClick(fx.textbook()->backButton(), Qt::Key_Return);
    QVERIFY(!fx.textbook()->testsPanel()->isVisible());
}

void MainWindowTest::enterPressesFocusedNext_data()
{
    QTest::addColumn<bool>("practice");
    QTest::addColumn<int>("key");
    // Qt gives the main Return key and the keypad Enter different codes, so a handler that knows
    // just one of them would fail half of these rows. The code travels through the table as an int
    // and is cast back when the key is sent.
    QTest::newRow("theory, Return") << false << int(Qt::Key_Return);
    QTest::newRow("theory, keypad Enter") << false << int(Qt::Key_Enter);
    QTest::newRow("practice, Return") << true << int(Qt::Key_Return);
    QTest::newRow("practice, keypad Enter") << true << int(Qt::Key_Enter);
}

void MainWindowTest::enterPressesFocusedNext()
{
    QFETCH(bool, practice);
    QFETCH(int, key);
    RadixFixture fx;
    fx.start();
    TestWindow* test =
        practice ? static_cast<TestWindow*>(fx.practice()) : static_cast<TestWindow*>(fx.theory());
    // The test window is opened directly, without the main window or its tests panel, so the key
    // press involves this window alone.
    test->showActive();
    QVERIFY(QTest::qWaitForWindowActive(test));
    QTest::mouseClick(test->startButton(), Qt::LeftButton);
    // "101" is the right answer to the first practice question; the theory test needs no such
    // step, as its checked "A" is already right.
    if (practice) fx.practice()->answerField()->setText("101");
    test->nextButton()->setFocus();
    QTest::keyClick(test->nextButton(), Qt::Key(key));
    // The start asked question 1, so one key press must lead to exactly 2 asked and 1 right. The
    // count of right answers shows that Enter submitted the answer and did not merely move on.
    QCOMPARE(test->run().askedCount, 2);
    QCOMPARE(test->run().rightAnswers, 1);
}

void MainWindowTest::exitQuestion_data()
{
    QTest::addColumn<bool>("closeBox"); // the window's close box instead of "ВЫХОД"
    QTest::addColumn<int>("answer");
    QTest::newRow("ВЫХОД, Cancel") << false << int(QMessageBox::Cancel);
    QTest::newRow("close box, Cancel") << true << int(QMessageBox::Cancel);
    QTest::newRow("ВЫХОД, OK") << false << int(QMessageBox::Ok);
    QTest::newRow("close box, OK") << true << int(QMessageBox::Ok);
}

// Asks to leave in the middle of a practice run with the help window open. Both ways out must put
// the same single question; OK must request the end, and Cancel must leave windows, counters and
// typed text untouched.
void MainWindowTest::exitQuestion()
{
    QFETCH(bool, closeBox);
    QFETCH(int, answer);

    RadixFixture fx;
    fx.start();
    fx.showMain();
    // A test under way and the help window open.
    fx.textbook()->practiceTestAction()->trigger();
    QTest::mouseClick(fx.practice()->startButton(), Qt::LeftButton);
    fx.practice()->answerField()->setText("101");
    QTest::mouseClick(fx.practice()->nextButton(), Qt::LeftButton);
    // Typed but not submitted: this text exists only in the field, so it would be lost if Cancel
    // reset or redrew the test.
    fx.practice()->answerField()->setText("1");
    fx.textbook()->helpAction()->trigger();

    // The installed hook looks up the answer member at each call, so assigning it here is enough.
    // The parameter carries the button from the data row.
    fx.answer = [answer](const plat::MessageRequest&) { return QMessageBox::StandardButton(answer); };
    if (closeBox)
        fx.textbook()->close();
    else
        QTest::mouseClick(fx.textbook()->exitButton(), Qt::LeftButton);

    // Exactly one box: the exit button and the close box must not each raise the question on the
    // same way out.
    QCOMPARE(fx.boxes.size(), 1);
    QCOMPARE(fx.boxes[0].text, QString("Вы действительно хотите выйти из программы?"));
    QCOMPARE(fx.boxes[0].caption, QString("Тестирование"));
    QCOMPARE(fx.boxes[0].icon, QMessageBox::NoIcon);
    QCOMPARE(fx.boxes[0].buttons, QMessageBox::Ok | QMessageBox::Cancel);

    if (answer == QMessageBox::Ok) {
        // The hook only records the request, so the process goes on and the test can return
        // normally. The remaining checks apply to Cancel alone.
        QVERIFY(fx.ended);
        return;
    }
    QVERIFY(!fx.ended);
    QVERIFY(fx.textbook()->isVisible());
    QVERIFY(fx.practice()->isVisible());
    QVERIFY(fx.help()->isVisible());
    QCOMPARE(fx.practice()->run().askedCount, 2);
    QCOMPARE(fx.practice()->run().rightAnswers, 1);
    // Question 1, its separator, question 2 and its separator have been read, which makes 4 lines.
    QCOMPARE(fx.practice()->run().nextLine, 4);
    QCOMPARE(fx.practice()->answerField()->text(), QString("1"));
    QCOMPARE(fx.practice()->questionDisplay()->toPlainText(), QString("Запишите 15 в шестнадцатеричной"));
}

WEB_WINDOWS_TEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
