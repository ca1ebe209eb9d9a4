// The main window: the start page, the tests panel and its radio buttons, the menu items
// that open their window on every click, F1 from any window, the way back to the pages,
// and the exit question whose Cancel keeps everything as it was.

#include "fixture.h"

#include "helpwindow.h"
#include "mainwindow.h"
#include "practicetestwindow.h"
#include "splashwindow.h"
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
    QVERIFY(fx.boxes.isEmpty());
    QCOMPARE(plat::applicationTitle(), QString("Тестирование"));
    QCOMPARE(Glavnaya->windowTitle(), QString("Тестирование"));
    QCOMPARE(Test_T->windowTitle(), QString("Проверим знание теории"));
    QCOMPARE(Test_P->windowTitle(), QString("Практические упражнения"));
    QCOMPARE(Glavnaya->WebBrowser1->url(),
             QUrl::fromLocalFile(QDir(fx.folder()).filePath("Здравствуйте.htm")));
    QCOMPARE(Glavnaya->AlphaBlendValue(), 0);
    QCOMPARE(Zastavka->AlphaBlendValue(), 255);
    QVERIFY(Zastavka->Timer1->isActive()); // ticking from creation
    QVERIFY(!Glavnaya->Panel4->isVisibleTo(Glavnaya));
    QVERIFY(!Glavnaya->RadioButton6->isChecked() && !Glavnaya->RadioButton7->isChecked());
    QVERIFY(!Glavnaya->MainMenu1->actions().contains(Glavnaya->Help->menuAction()));
    for (QWidget* w : QList<QWidget*>{Glavnaya, Spravka, Zastavka, Test_T, Test_P})
        QVERIFY(!w->isVisible());

    // The event loop shows the main window first; its showing shows the splash.
    Glavnaya->show();
    QVERIFY(Zastavka->isVisible());
    QVERIFY(Zastavka->Timer1->isActive());
}

void MainWindowTest::startUpReportsEachMissingFile()
{
    RadixFixture fx;
    for (const char* name : {"Справка.txt", "wopros.dll", "otwet.dll", "otwet1.dll"})
        fx.remove(QString::fromUtf8(name));
    fx.start();
    // In the order the windows are created; the theory test stops at its question file.
    const QStringList texts = fx.messages();
    QCOMPARE(texts.size(), 3);
    QVERIFY2(texts[0].contains(QDir::toNativeSeparators(fx.path("Справка.txt"))), qPrintable(texts[0]));
    QVERIFY2(texts[1].contains(QDir::toNativeSeparators(fx.path("wopros.dll"))), qPrintable(texts[1]));
    QVERIFY2(texts[2].contains(QDir::toNativeSeparators(fx.path("otwet1.dll"))), qPrintable(texts[2]));
    // The help window says why it has nothing to show.
    QVERIFY2(Spravka->RichEdit1->toPlainText().startsWith("Справка недоступна."),
             qPrintable(Spravka->RichEdit1->toPlainText()));
    QVERIFY(Spravka->RichEdit1->toPlainText().contains(texts[0]));
    QCOMPARE(Test_P->Run.lineCount(), 4); // its question file did load
    QVERIFY(Glavnaya && Zastavka && Test_T);
}

void MainWindowTest::startPageThatCannotBeShown_data()
{
    QTest::addColumn<bool>("directory");
    QTest::addColumn<QString>("message");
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
    if (directory) QVERIFY(QDir(fx.folder()).mkdir("Здравствуйте.htm"));
    fx.start();
    const QString expected = message.arg(QDir::toNativeSeparators(fx.path("Здравствуйте.htm")));
    QCOMPARE(fx.messages(), QStringList{expected});
    QCOMPARE(fx.boxes[0].icon, QMessageBox::Critical);
    // The page view says the same in Russian, in place of the browser's English page.
    fx.showMain();
    QVERIFY(Glavnaya->WebBrowser1->engine());
    QWebEnginePage* page = Glavnaya->WebBrowser1->engine()->page();
    // Answers may still arrive after the test has ended.
    auto shown = std::make_shared<QString>();
    QTRY_VERIFY_WITH_TIMEOUT(
        (page->toPlainText([shown](const QString& text) { *shown = text; }), shown->contains(expected)), 30000);
}

void MainWindowTest::radioButtonsOpenTheirTest()
{
    RadixFixture fx;
    fx.start();
    fx.showMain();
    QTest::mouseClick(Glavnaya->BitBtn4, Qt::LeftButton);
    QVERIFY(Glavnaya->Panel4->isVisible());
    QVERIFY(Glavnaya->Panel6->isVisible());

    QTest::mouseClick(Glavnaya->RadioButton6, Qt::LeftButton);
    QVERIFY(Test_T->isVisible());
    QVERIFY(!Test_P->isVisible());
    QVERIFY(!Glavnaya->Test_teor->isChecked()); // the mark is never seen
    QVERIFY(Glavnaya->RadioButton6->isChecked());
    QVERIFY(Glavnaya->Panel4->isVisible());

    // The same choice again, in a row: the button stays selected and the test opens again.
    Test_T->hide();
    QTest::mouseClick(Glavnaya->RadioButton6, Qt::LeftButton);
    QVERIFY(Test_T->isVisible());
    QVERIFY(Glavnaya->RadioButton6->isChecked());

    QTest::mouseClick(Glavnaya->RadioButton7, Qt::LeftButton);
    QVERIFY(Test_P->isVisible());
    QVERIFY(!Glavnaya->RadioButton6->isChecked());
    QTest::mouseClick(Glavnaya->RadioButton6, Qt::LeftButton);
    QVERIFY(Test_T->isVisible());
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

void MainWindowTest::sameChoiceOpensAgain()
{
    QFETCH(bool, practice);
    QFETCH(bool, keyboard);
    RadixFixture fx;
    fx.start();
    fx.showMain();
    QTest::mouseClick(Glavnaya->BitBtn4, Qt::LeftButton);
    QRadioButton* choice = practice ? Glavnaya->RadioButton7 : Glavnaya->RadioButton6;
    TestWindow* test = practice ? static_cast<TestWindow*>(Test_P) : static_cast<TestWindow*>(Test_T);
    for (int time = 1; time <= 2; ++time) {
        if (keyboard) {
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
    for (QAction* item : {Glavnaya->Test_teor, Glavnaya->Test_pr, Glavnaya->Spravka}) {
        QWidget* window = item == Glavnaya->Test_teor ? static_cast<QWidget*>(Test_T)
                          : item == Glavnaya->Test_pr ? static_cast<QWidget*>(Test_P)
                                                      : static_cast<QWidget*>(Spravka);
        for (int click = 0; click < 2; ++click) {
            window->hide();
            item->trigger();
            QVERIFY2(window->isVisible(), qPrintable(item->objectName()));
            QVERIFY(!item->isChecked());
        }
        window->close();
    }
    // Each click opened only its own window.
    Test_T->hide();
    Test_P->hide();
    Glavnaya->Test_pr->trigger();
    QVERIFY(Test_P->isVisible() && !Test_T->isVisible() && !Spravka->isVisible());
}

void MainWindowTest::openWindowComesToFront()
{
    RadixFixture fx;
    fx.start();
    fx.showMain();
    Glavnaya->Test_teor->trigger();
    QTest::mouseClick(Test_T->Button2, Qt::LeftButton);
    Test_T->RadioButton3->setChecked(true);
    Glavnaya->Test_pr->trigger();
    QVERIFY(QTest::qWaitForWindowActive(Test_P));

    Glavnaya->Test_teor->trigger();
    QVERIFY(QTest::qWaitForWindowActive(Test_T));
    // Brought to the front as it was: the run goes on at question 1.
    QCOMPARE(Test_T->Run.AskedCount, 1);
    QVERIFY(Test_T->RadioButton3->isChecked());
    QVERIFY(Test_T->RichEdit1->isVisible());
}

void MainWindowTest::helpKeyFromEveryWindow_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("main window") << "Glavnaya";
    QTest::newRow("theory test") << "Test_T";
    QTest::newRow("practice test, in the answer field") << "Test_P";
}

void MainWindowTest::helpKeyFromEveryWindow()
{
    QFETCH(QString, window);
    RadixFixture fx;
    fx.start();
    fx.showMain();
    plat::Form* front = window == "Test_T"   ? static_cast<plat::Form*>(Test_T)
                        : window == "Test_P" ? static_cast<plat::Form*>(Test_P)
                                             : static_cast<plat::Form*>(Glavnaya);
    front->showActive();
    QVERIFY(QTest::qWaitForWindowActive(front));
    QWidget* target = front;
    if (front == Test_P) {
        QTest::mouseClick(Test_P->Button2, Qt::LeftButton);
        target = Test_P->Edit1;
    }
    QVERIFY(!Spravka->isVisible());
    QTest::keyClick(target, Qt::Key_F1);
    QVERIFY(Spravka->isVisible());
    QVERIFY(!Glavnaya->Spravka->isChecked());
    QVERIFY(Spravka->Timer1->isActive());
}

void MainWindowTest::focusGoesBackWhenAWindowCloses()
{
    RadixFixture fx;
    fx.start();
    fx.showMain();
    QVERIFY(QTest::qWaitForWindowActive(Glavnaya));
    Glavnaya->Test_teor->trigger();
    QVERIFY(QTest::qWaitForWindowActive(Test_T));
    QTest::keyClick(Test_T, Qt::Key_F1);
    QVERIFY(QTest::qWaitForWindowActive(Spravka));

    // The help window goes back to the test it was opened over...
    Spravka->close();
    QVERIFY(QTest::qWaitForWindowActive(Test_T));
    // ...and the finished test to the main window, where F1 still answers.
    QTest::mouseClick(Test_T->Button2, Qt::LeftButton);
    QTest::mouseClick(Test_T->Button1, Qt::LeftButton);
    QTest::mouseClick(Test_T->Button1, Qt::LeftButton);
    QCOMPARE(fx.messages(), QStringList{"Ваша оценка - 5"});
    QVERIFY(QTest::qWaitForWindowActive(Glavnaya));
    QTest::keyClick(QApplication::activeWindow(), Qt::Key_F1);
    QVERIFY(Spravka->isVisible());
}

void MainWindowTest::wayBackToThePages()
{
    RadixFixture fx;
    fx.start();
    fx.showMain();
    QTest::mouseClick(Glavnaya->BitBtn4, Qt::LeftButton);
    QTest::mouseClick(Glavnaya->RadioButton7, Qt::LeftButton);
    Test_P->hide();
    QTest::mouseClick(Glavnaya->BackButton, Qt::LeftButton);
    QVERIFY(!Glavnaya->Panel4->isVisible());
    QVERIFY(Glavnaya->WebBrowser1->isVisible());
    // "Проверь себя" covers the page again, with the choice as it was.
    QTest::mouseClick(Glavnaya->BitBtn4, Qt::LeftButton);
    QVERIFY(Glavnaya->Panel4->isVisible());
    QVERIFY(Glavnaya->RadioButton7->isChecked());
    QVERIFY(!Test_P->isVisible());
}

void MainWindowTest::enterPressesCheckYourself()
{
    RadixFixture fx;
    fx.start();
    fx.showMain();
    QVERIFY(QTest::qWaitForWindowActive(Glavnaya));
    Glavnaya->BitBtn4->setFocus();
    QTest::keyClick(Glavnaya->BitBtn4, Qt::Key_Return);
    QVERIFY(Glavnaya->Panel4->isVisible());
    // Enter on the selected test's radio button is the window's Enter too: nothing opens.
    QCOMPARE(QApplication::focusWidget(), Glavnaya->RadioButton6);
    QTest::keyClick(Glavnaya->RadioButton6, Qt::Key_Return);
    QVERIFY(!Test_T->isVisible());
    // A focused button takes Enter itself.
    Glavnaya->BackButton->setFocus();
    QTest::keyClick(Glavnaya->BackButton, Qt::Key_Return);
    QVERIFY(!Glavnaya->Panel4->isVisible());
}

void MainWindowTest::enterPressesFocusedNext_data()
{
    QTest::addColumn<bool>("practice");
    QTest::addColumn<int>("key");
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
    TestWindow* test = practice ? static_cast<TestWindow*>(Test_P) : static_cast<TestWindow*>(Test_T);
    test->showActive();
    QVERIFY(QTest::qWaitForWindowActive(test));
    QTest::mouseClick(test->Button2, Qt::LeftButton);
    if (practice) Test_P->Edit1->setText("101");
    test->Button1->setFocus();
    QTest::keyClick(test->Button1, Qt::Key(key));
    QCOMPARE(test->Run.AskedCount, 2);
    QCOMPARE(test->Run.RightAnswers, 1);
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

void MainWindowTest::exitQuestion()
{
    QFETCH(bool, closeBox);
    QFETCH(int, answer);

    RadixFixture fx;
    fx.start();
    fx.showMain();
    // A test under way and the help window open.
    Glavnaya->Test_pr->trigger();
    QTest::mouseClick(Test_P->Button2, Qt::LeftButton);
    Test_P->Edit1->setText("101");
    QTest::mouseClick(Test_P->Button1, Qt::LeftButton);
    Test_P->Edit1->setText("1");
    Glavnaya->Spravka->trigger();

    fx.answer = [answer](const plat::MessageRequest&) { return QMessageBox::StandardButton(answer); };
    if (closeBox)
        Glavnaya->close();
    else
        QTest::mouseClick(Glavnaya->BitBtn1, Qt::LeftButton);

    QCOMPARE(fx.boxes.size(), 1);
    QCOMPARE(fx.boxes[0].text, QString("Вы действительно хотите выйти из программы?"));
    QCOMPARE(fx.boxes[0].caption, QString("Тестирование"));
    QCOMPARE(fx.boxes[0].icon, QMessageBox::NoIcon);
    QCOMPARE(fx.boxes[0].buttons, QMessageBox::Ok | QMessageBox::Cancel);

    if (answer == QMessageBox::Ok) {
        QVERIFY(fx.ended);
        return;
    }
    QVERIFY(!fx.ended);
    QVERIFY(Glavnaya->isVisible());
    QVERIFY(Test_P->isVisible());
    QVERIFY(Spravka->isVisible());
    QCOMPARE(Test_P->Run.AskedCount, 2);
    QCOMPARE(Test_P->Run.RightAnswers, 1);
    QCOMPARE(Test_P->Run.NextLine, 4);
    QCOMPARE(Test_P->Edit1->text(), QString("1"));
    QCOMPARE(Test_P->RichEdit1->toPlainText(), QString("Запишите 15 в шестнадцатеричной"));
}

WEB_WINDOWS_TEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
