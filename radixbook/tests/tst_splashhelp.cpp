// The splash's cross-fade into the main window, tick by tick, and the help window: its
// text, its focus grab every 100 ms, and what it does while a modal box is up.

#include "fixture.h"

#include "helpwindow.h"
#include "mainwindow.h"
#include "splashwindow.h"
#include "theorytestwindow.h"

#include "web/webview.h"

#include <QApplication>
#include <QDialog>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

namespace {

// The fade tests drive every tick themselves. Showing a window with a page view may run
// the event loop, so the real timer keeps its state but no longer fires in between.
void slowDownRealTicks()
{
    Zastavka->Timer1->setInterval(24 * 60 * 60 * 1000);
    Glavnaya->setAlphaBlendValue(0);
    Zastavka->setAlphaBlendValue(255);
}

} // namespace

class SplashHelpTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fade_data();
    void fade();
    void fadeFinishedBeforeShowRunsAgain();
    void splashTicksBehindStartUpErrors();
    void helpText();
    void helpTakesFocusBack();
    void helpLeavesModalBoxAlone();
    void helpReopensWithSameText();
};

void SplashHelpTest::fade_data()
{
    QTest::addColumn<int>("ticks");
    QTest::addColumn<int>("mainOpacity");
    QTest::addColumn<int>("splashOpacity");
    QTest::addColumn<bool>("splashShown");
    QTest::newRow("first tick") << 1 << 1 << 254 << true;
    QTest::newRow("239 ticks") << 239 << 239 << 16 << true;
    QTest::newRow("240 ticks") << 240 << 255 << 15 << false;
}

void SplashHelpTest::fade()
{
    QFETCH(int, ticks);
    QFETCH(int, mainOpacity);
    QFETCH(int, splashOpacity);
    QFETCH(bool, splashShown);

    RadixFixture fx;
    fx.start();
    slowDownRealTicks();
    Glavnaya->show(); // shows the splash, whose timer keeps running
    QVERIFY(Zastavka->isVisible());
    for (int i = 0; i < ticks; ++i)
        Zastavka->Timer1Timer();
    QCOMPARE(int(Glavnaya->AlphaBlendValue()), mainOpacity);
    QCOMPARE(int(Zastavka->AlphaBlendValue()), splashOpacity);
    QCOMPARE(Zastavka->isVisible(), splashShown);
    QCOMPARE(Zastavka->Timer1->isActive(), splashShown);
    QVERIFY(qFuzzyCompare(Glavnaya->windowOpacity(), mainOpacity / 255.0));
}

void SplashHelpTest::fadeFinishedBeforeShowRunsAgain()
{
    // A start-up box that stays up for 240 ticks: the fade ends before the main window is
    // shown, and showing it starts the fade again from a wrapped opacity.
    RadixFixture fx;
    fx.start();
    slowDownRealTicks();
    for (int i = 0; i < 240; ++i)
        Zastavka->Timer1Timer();
    QCOMPARE(int(Glavnaya->AlphaBlendValue()), 255);
    QVERIFY(!Zastavka->Timer1->isActive());

    Glavnaya->show();
    QVERIFY(Zastavka->isVisible());
    QVERIFY(Zastavka->Timer1->isActive());
    Zastavka->Timer1Timer();
    QCOMPARE(int(Glavnaya->AlphaBlendValue()), 0);  // 255 + 1
    QCOMPARE(int(Zastavka->AlphaBlendValue()), 14); // from 15
    int ticks = 1;
    while (Zastavka->Timer1->isActive() && ticks < 1000) {
        Zastavka->Timer1Timer();
        ++ticks;
    }
    QCOMPARE(ticks, 241);
    QCOMPARE(int(Glavnaya->AlphaBlendValue()), 255);
    QCOMPARE(int(Zastavka->AlphaBlendValue()), 30); // 15 - 241, wrapped
    QVERIFY(!Zastavka->isVisible());
}

void SplashHelpTest::splashTicksBehindStartUpErrors()
{
    RadixFixture fx;
    fx.remove("wopros1.dll");
    int opacityAtBox = -1;
    // A box runs the event loop while it is up, so the splash's timer goes on ticking.
    fx.answer = [&](const plat::MessageRequest&) {
        QTest::qWait(10 * TZastavka::TickMs);
        opacityAtBox = Glavnaya->AlphaBlendValue();
        return QMessageBox::Ok;
    };
    fx.start();
    QCOMPARE(fx.boxes.size(), 1);
    QVERIFY2(opacityAtBox > 0 && opacityAtBox < 240, qPrintable(QString::number(opacityAtBox)));
    QVERIFY(!Glavnaya->isVisible());
}

void SplashHelpTest::helpText()
{
    RadixFixture fx;
    fx.writeText("Справка.txt", "Учебник «Системы счисления».\n\n  Клавиша F1 — справка.\n");
    fx.start();
    QCOMPARE(Spravka->RichEdit1->toPlainText(),
             QString("Учебник «Системы счисления».\n\n  Клавиша F1 — справка."));
    QCOMPARE(Spravka->windowTitle(), QString("Справка"));
    QCOMPARE(Spravka->size(), QSize(384, 414));
    // The text stays inside the window, so all of it can be scrolled to.
    QVERIFY(Spravka->rect().contains(Spravka->RichEdit1->geometry()));
    QCOMPARE(Spravka->RichEdit1->geometry().topLeft(), QPoint(40, 72));
    QVERIFY(!Spravka->Timer1->isActive());
}

void SplashHelpTest::helpTakesFocusBack()
{
    RadixFixture fx;
    fx.start();
    fx.showMain();
    Glavnaya->Spravka->trigger();
    QVERIFY(QTest::qWaitForWindowActive(Spravka));

    Test_T->showActive();
    QVERIFY(QTest::qWaitForWindowActive(Test_T));
    Spravka->Timer1Timer();
    QVERIFY(QTest::qWaitForWindowActive(Spravka));

    // With the real timer: back within a tick or two.
    Spravka->Timer1->stop();
    Glavnaya->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Glavnaya));
    Spravka->Timer1->start();
    QTRY_VERIFY_WITH_TIMEOUT(Spravka->isActiveWindow(), 300);

    // Closed, it leaves the focus alone.
    Spravka->close();
    QVERIFY(!Spravka->Timer1->isActive());
    Test_T->showActive();
    QVERIFY(QTest::qWaitForWindowActive(Test_T));
    Spravka->Timer1Timer();
    QTest::qWait(50);
    QVERIFY(Test_T->isActiveWindow());
}

void SplashHelpTest::helpLeavesModalBoxAlone()
{
    RadixFixture fx;
    fx.start();
    fx.showMain();
    Glavnaya->Spravka->trigger();
    QVERIFY(QTest::qWaitForWindowActive(Spravka));

    QDialog box(Glavnaya);
    box.setModal(true);
    box.show();
    QVERIFY(QTest::qWaitForWindowActive(&box));
    Spravka->Timer1Timer();
    QTest::qWait(3 * 100); // real ticks too
    QVERIFY(box.isActiveWindow());
    QVERIFY(Spravka->Timer1->isActive());
    box.close();
    QTRY_VERIFY_WITH_TIMEOUT(Spravka->isActiveWindow(), 1000);
}

void SplashHelpTest::helpReopensWithSameText()
{
    RadixFixture fx;
    fx.writeText("Справка.txt", "Первая редакция\n");
    fx.start();
    fx.showMain();
    Glavnaya->Spravka->trigger();
    Spravka->RichEdit1->append("правка на экране");
    Spravka->close();
    fx.writeText("Справка.txt", "Вторая редакция\n");
    Glavnaya->Spravka->trigger();
    QVERIFY(Spravka->isVisible());
    QCOMPARE(Spravka->RichEdit1->toPlainText(), QString("Первая редакция\nправка на экране"));
}

WEB_WINDOWS_TEST_MAIN(SplashHelpTest)
#include "tst_splashhelp.moc"
