// The splash's cross-fade into the main window, tick by tick, and the help window: its
// text, its focus grab every 100 ms, and what it does while a modal box is up.

#include "fixture.h"

#include "helpwindow.h"
#include "splashwindow.h"
#include "textbookwindow.h"
#include "theorytestwindow.h"

#include "app/widgets.h"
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
void slowDownRealTicks(const RadixFixture& fx)
{
    // An interval of a day leaves the timer active, which the tests check, without a tick coming
    // during a test.
    fx.splash()->fadeTimer()->setInterval(24 * 60 * 60 * 1000);
    // Ticks that fired during start-up may have moved both levels already. Setting them back to 0
    // and 255 makes the count of ticks exact.
    fx.textbook()->setOpacityLevel(0);
    fx.splash()->setOpacityLevel(255);
}

// Buttons 80 × 30 near the named corners of the work area, in screen coordinates.
QList<QRect> buttonsAt(const QStringList& corners)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QList<QRect> places;
    for (const QString& corner : corners) {
        // Measured from the right edge, an 80-wide button placed 100 to the left leaves about 20
        // free, the same margin as on the left. The bottom works alike: 50 up, less the height of
        // 30.
        const int x = corner.endsWith("right") ? area.right() - 100 : area.left() + 20;
        const int y = corner.startsWith("bottom") ? area.bottom() - 50 : area.top() + 20;
        places << QRect(x, y, 80, 30);
    }
    return places;
}

// Another window of the program over the whole screen, with push buttons at the places.
std::unique_ptr<QWidget> windowWithButtons(const QList<QRect>& places)
{
    // Without a frame, and with the primary screen at the origin, positions inside the window
    // equal screen positions, so the places can be used as they are. The buttons are children of
    // the window and are deleted with it.
    auto window = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window->setGeometry(QGuiApplication::primaryScreen()->geometry());
    for (const QRect& place : places)
        (new QPushButton(QStringLiteral("Кнопка"), window.get()))->setGeometry(place);
    window->show();
    return window;
}

// An empty list gives false, so the row without another window passes this check by itself.
bool coversAny(const QRect& help, const QList<QRect>& places)
{
    for (const QRect& place : places) {
        if (help.intersects(place)) return true;
    }
    return false;
}

} // namespace

// The fade tests call fadeStep() by hand after slowDownRealTicks(), so their numbers do not depend
// on timing. The help tests mostly let the real focus timer run and wait for the window system,
// because activation arrives later than the call that asks for it. Where a test writes or removes
// files, it does so before fx.start() if they are meant to take effect.
class SplashHelpTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void splashShowsItsPicture();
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
    // A tick adds 1 to the main window and takes 1 from the splash. The 240th also ends the fade:
    // the main window jumps from 240 to 255, and the splash is hidden at 255 - 240 = 15.
    QTest::addColumn<int>("ticks");
    QTest::addColumn<int>("mainOpacity");
    QTest::addColumn<int>("splashOpacity");
    QTest::addColumn<bool>("splashShown");
    QTest::newRow("first tick") << 1 << 1 << 254 << true;
    QTest::newRow("239 ticks") << 239 << 239 << 16 << true;
    QTest::newRow("240 ticks") << 240 << 255 << 15 << false;
}

void SplashHelpTest::splashShowsItsPicture()
{
    // Built into the program rather than drawn at start: it must be there, window-sized.
    RadixFixture fx;
    fx.start();
    // Found by object name and type; the pointer is null if there is no such child, so it is
    // checked before use.
    const auto* picture = fx.splash()->findChild<plat::PictureBox*>(QStringLiteral("picture"));
    QVERIFY(picture);
    QCOMPARE(picture->picture().size(), fx.splash()->size());
    // Two distant pixels differ, so the picture is not one flat colour.
    QVERIFY(picture->picture().pixel(0, 0) != picture->picture().pixel(200, 120));
}

void SplashHelpTest::fade()
{
    QFETCH(int, ticks);
    QFETCH(int, mainOpacity);
    QFETCH(int, splashOpacity);
    QFETCH(bool, splashShown);

    RadixFixture fx;
    fx.start();
    // Has to come before show(), which may run the event loop and let real ticks in between the
    // counted ones.
    slowDownRealTicks(fx);
    fx.textbook()->show(); // shows the splash, whose timer keeps running
    QVERIFY(fx.splash()->isVisible());
    for (int i = 0; i < ticks; ++i)
        fx.splash()->fadeStep();
    QCOMPARE(int(fx.textbook()->opacityLevel()), mainOpacity);
    QCOMPARE(int(fx.splash()->opacityLevel()), splashOpacity);
    QCOMPARE(fx.splash()->isVisible(), splashShown);
    // The tick that hides the splash also stops its timer; the two go together in every row.
    QCOMPARE(fx.splash()->fadeTimer()->isActive(), splashShown);
    // The level from 0 to 255 is passed on to the window as a fraction: 239 becomes 239 / 255.
    QVERIFY(qFuzzyCompare(fx.textbook()->windowOpacity(), mainOpacity / 255.0));
}

void SplashHelpTest::fadeFinishedBeforeShowRunsAgain()
{
    // A start-up box that stays up for 240 ticks: the fade ends before the main window is
    // shown, and showing it starts the fade again from a wrapped opacity.
    RadixFixture fx;
    fx.start();
    slowDownRealTicks(fx);
    // The whole fade runs while the main window is still hidden, leaving the levels at 255 and 15.
    for (int i = 0; i < 240; ++i)
        fx.splash()->fadeStep();
    QCOMPARE(int(fx.textbook()->opacityLevel()), 255);
    QVERIFY(!fx.splash()->fadeTimer()->isActive());

    fx.textbook()->show();
    QVERIFY(fx.splash()->isVisible());
    QVERIFY(fx.splash()->fadeTimer()->isActive());
    fx.splash()->fadeStep();
    QCOMPARE(int(fx.textbook()->opacityLevel()), 0); // 255 + 1
    QCOMPARE(int(fx.splash()->opacityLevel()), 14);  // from 15
    int ticks = 1;
    // The limit turns a fade that does not stop into a failed check instead of an endless loop.
    while (fx.splash()->fadeTimer()->isActive() && ticks < 1000) {
        fx.splash()->fadeStep();
        ++ticks;
    }
    // One tick wraps the main window to 0 and 240 more bring it to the end of the fade.
    QCOMPARE(ticks, 241);
    QCOMPARE(int(fx.textbook()->opacityLevel()), 255);
    QCOMPARE(int(fx.splash()->opacityLevel()), 30); // 15 - 241, wrapped
    QVERIFY(!fx.splash()->isVisible());
}

void SplashHelpTest::splashTicksBehindStartUpErrors()
{
    RadixFixture fx;
    // The missing question file brings up exactly one box during start(). The handler has to be in
    // place before that call, as it is run from inside it.
    fx.remove("wopros1.dll");
    // Stays at -1 if no box comes up, which the range check below then reports.
    int opacityAtBox = -1;
    // A box runs the event loop while it is up, so the splash's timer goes on ticking.
    fx.answer = [&](const plat::MessageRequest&) {
        // The check below says what went wrong if the fade never began.
        (void)QTest::qWaitFor([&] { return fx.textbook()->opacityLevel() > 0; }, 10000);
        // Taken while the box is still up. Above 0 proves that the timer ticked behind it, and
        // below 240 that the fade had not reached its end.
        opacityAtBox = fx.textbook()->opacityLevel();
        return QMessageBox::Ok;
    };
    fx.start();
    QCOMPARE(fx.boxes.size(), 1);
    QVERIFY2(opacityAtBox > 0 && opacityAtBox < 240, qPrintable(QString::number(opacityAtBox)));
    QVERIFY(!fx.textbook()->isVisible());
}

void SplashHelpTest::helpText()
{
    RadixFixture fx;
    // The empty line and the two leading blanks must survive, while the final break is dropped.
    fx.writeText("Справка.txt", "Учебник «Системы счисления».\n\n  Клавиша F1 — справка.\n");
    fx.start();
    QCOMPARE(fx.help()->textView()->toPlainText(),
             QString("Учебник «Системы счисления».\n\n  Клавиша F1 — справка."));
    QCOMPARE(fx.help()->windowTitle(), QString("Справка"));
    QCOMPARE(fx.help()->size(), QSize(384, 414));
    // The text stays inside the window, so all of it can be scrolled to.
    QVERIFY(fx.help()->rect().contains(fx.help()->textView()->geometry()));
    QCOMPARE(fx.help()->textView()->geometry().topLeft(), QPoint(40, 72));
    // The help has not been opened yet, so it must not be pulling the focus to itself.
    QVERIFY(!fx.help()->focusTimer()->isActive());
}

void SplashHelpTest::helpTakesFocusBack()
{
    RadixFixture fx;
    fx.start();
    fx.showMain();
    fx.textbook()->helpAction()->trigger();
    QVERIFY(QTest::qWaitForWindowActive(fx.help()));

    fx.theory()->showActive();
    QVERIFY(QTest::qWaitForWindowActive(fx.theory()));
    // The tick is called directly, so this step does not have to wait for the timer.
    fx.help()->onFocusTick();
    QVERIFY(QTest::qWaitForWindowActive(fx.help()));

    // With the real timer: back within a tick or two.
    fx.help()->focusTimer()->stop();
    fx.textbook()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(fx.textbook()));
    fx.help()->focusTimer()->start();
    // 300 ms leaves room for about three ticks of 100 ms.
    QTRY_VERIFY_WITH_TIMEOUT(fx.help()->isActiveWindow(), 300);

    // Closed, it leaves the focus alone.
    fx.help()->close();
    QVERIFY(!fx.help()->focusTimer()->isActive());
    fx.theory()->showActive();
    QVERIFY(QTest::qWaitForWindowActive(fx.theory()));
    // Even a direct tick must do nothing once the window is closed. The short wait after it gives
    // a wrongly requested activation time to arrive before the check.
    fx.help()->onFocusTick();
    QTest::qWait(50);
    QVERIFY(fx.theory()->isActiveWindow());
}

void SplashHelpTest::helpLeavesModalBoxAlone()
{
    RadixFixture fx;
    fx.start();
    fx.showMain();
    fx.textbook()->helpAction()->trigger();
    QVERIFY(QTest::qWaitForWindowActive(fx.help()));

    QDialog box(fx.textbook());
    box.setModal(true);
    // show() rather than exec(), so the test goes on while the modal box is up.
    box.show();
    QVERIFY(QTest::qWaitForWindowActive(&box));
    fx.help()->onFocusTick();
    // Real ticks too.
    QSignalSpy ticks(fx.help()->focusTimer(), &QTimer::timeout);
    // Three real ticks have to pass with the box still active; a single one might have been missed
    // by chance.
    QTRY_VERIFY_WITH_TIMEOUT(ticks.count() >= 3, 5000);
    QVERIFY(box.isActiveWindow());
    // The timer must keep running while the box is up, because it is what brings the help back to
    // the front after the box closes.
    QVERIFY(fx.help()->focusTimer()->isActive());
    box.close();
    QTRY_VERIFY_WITH_TIMEOUT(fx.help()->isActiveWindow(), 1000);
}

void SplashHelpTest::helpReopensWithSameText()
{
    RadixFixture fx;
    fx.writeText("Справка.txt", "Первая редакция\n");
    fx.start();
    fx.showMain();
    fx.textbook()->helpAction()->trigger();
    // The view is read-only for the user, but append() from code still works. This puts a mark in
    // the text that a reload would wipe out.
    fx.help()->textView()->append("правка на экране");
    fx.help()->close();
    fx.writeText("Справка.txt", "Вторая редакция\n");
    fx.textbook()->helpAction()->trigger();
    QVERIFY(fx.help()->isVisible());
    // The mark is still there and the new file is ignored, so reopening shows the same text
    // without reading the file again.
    QCOMPARE(fx.help()->textView()->toPlainText(), QString("Первая редакция\nправка на экране"));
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
    fx.theory()->showActive();
    QVERIFY(QTest::qWaitForWindowActive(fx.theory()));
    // The help is opened from the theory test with F1, so there is a window behind it that must
    // get the focus back.
    QTest::keyClick(fx.theory(), Qt::Key_F1);
    QVERIFY(QTest::qWaitForWindowActive(fx.help()));
    QCOMPARE(fx.help()->closeButton()->text(), QString("Закрыть"));
    QVERIFY(fx.help()->rect().contains(fx.help()->closeButton()->geometry()));
    // The button must lie inside the window and clear of the text, or it could not be seen and
    // clicked.
    QVERIFY(!fx.help()->closeButton()->geometry().intersects(fx.help()->textView()->geometry()));

    if (how == "Esc") {
        fx.help()->textView()->setFocus();
        // The key goes to the text view, so Esc has to work although another widget holds the
        // focus.
        QTest::keyClick(fx.help()->textView(), Qt::Key_Escape);
    } else if (how == "Esc on button") {
        fx.help()->closeButton()->setFocus();
        QTest::keyClick(fx.help()->closeButton(), Qt::Key_Escape);
    } else if (how == "click") {
        QTest::mouseClick(fx.help()->closeButton(), Qt::LeftButton);
    } else {
        fx.help()->closeButton()->setFocus();
        // A Qt push button reacts to the space bar by itself, but to Enter only when it is a
        // default or auto-default button, so this path needs its own check.
        QTest::keyClick(fx.help()->closeButton(), Qt::Key_Return);
    }
    QVERIFY(!fx.help()->isVisible());
    QVERIFY(!fx.help()->focusTimer()->isActive());
    // Back to the test it was opened over.
    QVERIFY(QTest::qWaitForWindowActive(fx.theory()));
}

void SplashHelpTest::helpTextIsReadOnly()
{
    RadixFixture fx;
    fx.writeText("Справка.txt", "Нажмите F1.\n");
    fx.start();
    fx.help()->showActive();
    QVERIFY(QTest::qWaitForWindowActive(fx.help()));
    fx.help()->textView()->setFocus();
    // Typing, both ways of deleting and a line break are tried with the focus in the text; none
    // may change it.
    QTest::keyClicks(fx.help()->textView(), "abc");
    QTest::keyClick(fx.help()->textView(), Qt::Key_Backspace);
    QTest::keyClick(fx.help()->textView(), Qt::Key_Delete);
    QTest::keyClick(fx.help()->textView(), Qt::Key_Return);
    QCOMPARE(fx.help()->textView()->toPlainText(), QString("Нажмите F1."));
}

void SplashHelpTest::emptyHelpFile_data()
{
    // A file with nothing but blanks and breaks counts as empty, just like one of zero bytes.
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
    // Start-up goes on after the single box. The same message then stands in the help window, so
    // it can be read again later.
    QCOMPARE(fx.messages(), QStringList{message});
    QCOMPARE(fx.help()->textView()->toPlainText(),
             QString("Справка недоступна.\n\n%1\n\nСообщите об этом учителю.").arg(message));
}

void SplashHelpTest::helpTextInEitherEncoding_data()
{
    // The expected text is the same for the three forms, and neither the mark nor the carriage
    // returns may show up in it.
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
    // Reading either encoding must bring up no complaint.
    QVERIFY(fx.boxes.isEmpty());
    QCOMPARE(fx.help()->textView()->toPlainText(), QString("Справка: «Системы счисления».\nНажмите F1."));
}

void SplashHelpTest::helpStandsClearOfButtons_data()
{
    // The rows fix the order in which corners are tried: top right, top left, bottom right, bottom
    // left. Each row blocks one corner more than the row before. With all four blocked, any place
    // that covers no button will do.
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
    // Shown before the help, which chooses its place when it opens. The pointer keeps the window
    // alive until the checks are done and stays null when there are no buttons.
    if (!places.isEmpty()) other = windowWithButtons(places);
    fx.help()->showActive();

    // The outer frame counts, title bar included, since that can cover a button too.
    const QRect help = fx.help()->frameGeometry();
    const QRect area = fx.help()->screen()->availableGeometry();
    QVERIFY(area.contains(help));
    QVERIFY2(!coversAny(help, places), qPrintable(QString("%1,%2").arg(help.x()).arg(help.y())));
    if (!corner.isEmpty()) {
        // The help may stand up to 16 pixels from the edges of its corner, so a small margin is
        // accepted.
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
    fx.help()->showActive();
    QVERIFY(QTest::qWaitForWindowActive(fx.help()));
    // Half of 80 × 30 is 40 × 15, so the button is centred exactly under the help window, where it
    // is sure to be covered.
    const QRect under(fx.help()->frameGeometry().center() - QPoint(40, 15), QSize(80, 30));
    auto other = windowWithButtons({under});
    // Nothing calls the help here: it has to notice the new button and move by itself within the
    // time allowed.
    QTRY_VERIFY_WITH_TIMEOUT(!fx.help()->frameGeometry().intersects(under), 5000);
    QVERIFY(fx.help()->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(fx.help()->isActiveWindow(), 5000); // the focus grab stays
}

WEB_WINDOWS_TEST_MAIN(SplashHelpTest)
#include "tst_splashhelp.moc"
