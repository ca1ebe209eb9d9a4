// The splash's cross-fade into the main window, tick by tick, and the help window: its
// text, its focus grab every 100 ms, and what it does while a modal box is up.

#include "fixture.h"

#include "helpwindow.h"
#include "mainwindow.h"
#include "splashwindow.h"
#include "theorytestwindow.h"

#include "text/encoding.h"
#include "web/webview.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// The fade tests drive every tick themselves. Showing a window with a page view may run
// the event loop, so the real timer keeps its state but no longer fires in between.
void slowDownRealTicks()
{
    Zastavka->Timer1->setInterval(24 * 60 * 60 * 1000);
    Glavnaya->setAlphaBlendValue(0);
    Zastavka->setAlphaBlendValue(255);
}

// Buttons 80 × 30 near the named corners of the work area, in screen coordinates.
QList<QRect> buttonsAt(const QStringList& corners)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QList<QRect> places;
    for (const QString& corner : corners) {
        const int x = corner.endsWith("right") ? area.right() - 100 : area.left() + 20;
        const int y = corner.startsWith("bottom") ? area.bottom() - 50 : area.top() + 20;
        places << QRect(x, y, 80, 30);
    }
    return places;
}

// Another window of the program over the whole screen, with push buttons at the places.
std::unique_ptr<QWidget> windowWithButtons(const QList<QRect>& places)
{
    auto window = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window->setGeometry(QGuiApplication::primaryScreen()->geometry());
    for (const QRect& place : places)
        (new QPushButton(QStringLiteral("Кнопка"), window.get()))->setGeometry(place);
    window->show();
    return window;
}

bool coversAny(const QRect& help, const QList<QRect>& places)
{
    for (const QRect& place : places) {
        if (help.intersects(place)) return true;
    }
    return false;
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
    void helpClosesItself_data();
    void helpClosesItself();
    void helpTextIsReadOnly();
    void emptyHelpFile_data();
    void emptyHelpFile();
    void helpTextInEitherEncoding_data();
    void helpTextInEitherEncoding();
    void helpStandsClearOfButtons_data();
    void helpStandsClearOfButtons();
    void helpStepsAsideForButtonsThatAppear();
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
        QTest::qWaitFor([] { return Glavnaya->AlphaBlendValue() > 0; }, 10000);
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

void SplashHelpTest::helpClosesItself_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Esc in the text") << "Esc";
    QTest::newRow("Esc on the close button") << "Esc on button";
    QTest::newRow("click on Закрыть") << "click";
    QTest::newRow("Enter on Закрыть") << "Enter";
}

void SplashHelpTest::helpClosesItself()
{
    QFETCH(QString, how);
    RadixFixture fx;
    fx.start();
    fx.showMain();
    Test_T->showActive();
    QVERIFY(QTest::qWaitForWindowActive(Test_T));
    QTest::keyClick(Test_T, Qt::Key_F1);
    QVERIFY(QTest::qWaitForWindowActive(Spravka));
    QCOMPARE(Spravka->CloseButton->text(), QString("Закрыть"));
    QVERIFY(Spravka->rect().contains(Spravka->CloseButton->geometry()));
    QVERIFY(!Spravka->CloseButton->geometry().intersects(Spravka->RichEdit1->geometry()));

    if (how == "Esc") {
        Spravka->RichEdit1->setFocus();
        QTest::keyClick(Spravka->RichEdit1, Qt::Key_Escape);
    } else if (how == "Esc on button") {
        Spravka->CloseButton->setFocus();
        QTest::keyClick(Spravka->CloseButton, Qt::Key_Escape);
    } else if (how == "click") {
        QTest::mouseClick(Spravka->CloseButton, Qt::LeftButton);
    } else {
        Spravka->CloseButton->setFocus();
        QTest::keyClick(Spravka->CloseButton, Qt::Key_Return);
    }
    QVERIFY(!Spravka->isVisible());
    QVERIFY(!Spravka->Timer1->isActive());
    // Back to the test it was opened over.
    QVERIFY(QTest::qWaitForWindowActive(Test_T));
}

void SplashHelpTest::helpTextIsReadOnly()
{
    RadixFixture fx;
    fx.writeText("Справка.txt", "Нажмите F1.\n");
    fx.start();
    Spravka->showActive();
    QVERIFY(QTest::qWaitForWindowActive(Spravka));
    Spravka->RichEdit1->setFocus();
    QTest::keyClicks(Spravka->RichEdit1, "abc");
    QTest::keyClick(Spravka->RichEdit1, Qt::Key_Backspace);
    QTest::keyClick(Spravka->RichEdit1, Qt::Key_Delete);
    QTest::keyClick(Spravka->RichEdit1, Qt::Key_Return);
    QCOMPARE(Spravka->RichEdit1->toPlainText(), QString("Нажмите F1."));
}

void SplashHelpTest::emptyHelpFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("no bytes") << QByteArray();
    QTest::newRow("blanks and line breaks") << QByteArray("  \r\n\t\r\n");
}

void SplashHelpTest::emptyHelpFile()
{
    QFETCH(QByteArray, bytes);
    RadixFixture fx;
    fx.writeBytes("Справка.txt", bytes);
    fx.start();
    const QString message =
        QString("Файл справки пуст: %1").arg(QDir::toNativeSeparators(fx.path("Справка.txt")));
    QCOMPARE(fx.messages(), QStringList{message});
    QCOMPARE(Spravka->RichEdit1->toPlainText(),
             QString("Справка недоступна.\n\n%1\n\nСообщите об этом учителю.").arg(message));
}

void SplashHelpTest::helpTextInEitherEncoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QString text = "Справка: «Системы счисления».\r\nНажмите F1.\r\n";
    QTest::newRow("windows-1251") << plat::encodeCp1251(text);
    QTest::newRow("UTF-8") << text.toUtf8();
    QTest::newRow("UTF-8 with mark") << QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

void SplashHelpTest::helpTextInEitherEncoding()
{
    QFETCH(QByteArray, bytes);
    RadixFixture fx;
    fx.writeBytes("Справка.txt", bytes);
    fx.start();
    QVERIFY(fx.boxes.isEmpty());
    QCOMPARE(Spravka->RichEdit1->toPlainText(), QString("Справка: «Системы счисления».\nНажмите F1."));
}

void SplashHelpTest::helpStandsClearOfButtons_data()
{
    QTest::addColumn<QStringList>("buttons"); // corners of the other window with a button
    QTest::addColumn<QString>("corner");      // where the help goes; empty: anywhere clear
    QTest::newRow("no other window") << QStringList{} << "top right";
    QTest::newRow("button at top right") << QStringList{"top right"} << "top left";
    QTest::newRow("buttons at both top corners") << QStringList{"top right", "top left"} << "bottom right";
    QTest::newRow("buttons at three corners")
        << QStringList{"top right", "top left", "bottom right"} << "bottom left";
    QTest::newRow("buttons at every corner")
        << QStringList{"top right", "top left", "bottom right", "bottom left"} << "";
}

void SplashHelpTest::helpStandsClearOfButtons()
{
    QFETCH(QStringList, buttons);
    QFETCH(QString, corner);
    RadixFixture fx;
    fx.start();
    const QList<QRect> places = buttonsAt(buttons);
    std::unique_ptr<QWidget> other;
    if (!places.isEmpty()) other = windowWithButtons(places);
    Spravka->showActive();

    const QRect help = Spravka->frameGeometry();
    const QRect area = Spravka->screen()->availableGeometry();
    QVERIFY(area.contains(help));
    QVERIFY2(!coversAny(help, places), qPrintable(QString("%1,%2").arg(help.x()).arg(help.y())));
    if (!corner.isEmpty()) {
        const int near = 16;
        const bool right = corner.endsWith("right");
        const bool bottom = corner.startsWith("bottom");
        QVERIFY2(qAbs(right ? area.right() - help.right() : help.left() - area.left()) <= near &&
                     qAbs(bottom ? area.bottom() - help.bottom() : help.top() - area.top()) <= near,
                 qPrintable(QString("%1,%2").arg(help.x()).arg(help.y())));
    }
}

void SplashHelpTest::helpStepsAsideForButtonsThatAppear()
{
    // A test's answer row appears under the help window after "Начать": the help moves.
    RadixFixture fx;
    fx.start();
    Spravka->showActive();
    QVERIFY(QTest::qWaitForWindowActive(Spravka));
    const QRect under(Spravka->frameGeometry().center() - QPoint(40, 15), QSize(80, 30));
    auto other = windowWithButtons({under});
    QTRY_VERIFY_WITH_TIMEOUT(!Spravka->frameGeometry().intersects(under), 5000);
    QVERIFY(Spravka->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(Spravka->isActiveWindow(), 5000); // the focus grab stays
}

WEB_WINDOWS_TEST_MAIN(SplashHelpTest)
#include "tst_splashhelp.moc"
