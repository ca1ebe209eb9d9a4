// The real program under an X display, worked from the keyboard as a pharmacist would:
// a medicine is added through the dialog, then found by the search window (typed in other
// letter case) and renamed through "Изменить", which proves the search made it current.
#include "fixture.h"

#include "tests/endtoend.h"

#include <QProcess>
#include <QtTest>

using endtoend::waitForWindow;
using endtoend::waitUntilGone;
using endtoend::xdotool;

class EndToEndTest : public QObject
{
    Q_OBJECT

private:
    static void keys(const QString& sequence) { xdotool({"key", "--delay", "60", sequence}); }
    static void type(const QString& text) { xdotool({"type", "--delay", "60", text}); }

private Q_SLOTS:
    void addAndFindAMedicine()
    {
        const QString missing = endtoend::missing({"xdotool"});
        if (!missing.isEmpty()) QSKIP(qPrintable(missing));

        MedFixture fx;
        fx.writeRegister();

        QProcess program;
        endtoend::start(program, QStringLiteral(MEDSTOCK_BINARY), fx.folder());
        QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));
        auto cleanup = qScopeGuard([&] {
            program.kill();
            program.waitForFinished();
        });

        const QString mainWindow = waitForWindow("^Аптека$", 20000);
        QVERIFY2(!mainWindow.isEmpty(), "the main window did not appear");
        QTest::qWait(300);
        // A click on the grid gives the window the keyboard.
        xdotool({"mousemove", "--window", mainWindow, "300", "120", "click", "1"});
        QTest::qWait(200);

        keys("Insert"); // "Добавить"
        QVERIFY2(!waitForWindow("^Добавление$", 10000).isEmpty(), "the dialog did not open");
        QTest::qWait(300);
        type(QStringLiteral("Тестамин"));
        keys("Tab");
        type(QStringLiteral("Testaminum"));
        keys("Return"); // "Сохранить"
        QVERIFY2(waitUntilGone("^Добавление$", 10000), "the dialog did not close");
        QCOMPARE(fx.stored("SELECT latinskoenazvanie FROM lekarstva WHERE nazvanie = 'Тестамин'").toString(),
                 QStringLiteral("Testaminum"));
        QCOMPARE(fx.stored("SELECT dataizg FROM lekarstva WHERE nazvanie = 'Тестамин'").toString(),
                 QStringLiteral("2008-04-20"));

        // Move away from the new row, then find it again in other letters. (Without a
        // window manager the keyboard stays where it was: a click gives it back.)
        xdotool({"mousemove", "--window", mainWindow, "300", "120", "click", "1"});
        QTest::qWait(200);
        keys("ctrl+Home");
        keys("ctrl+f"); // "Поиск"
        QVERIFY2(!waitForWindow("^Поиск$", 10000).isEmpty(), "the search window did not open");
        QTest::qWait(300);
        type(QStringLiteral("ТЕСТАМИН"));
        keys("Return");
        QVERIFY2(waitUntilGone("^Поиск$", 10000), "the search window did not close");
        QVERIFY(waitForWindow("^Внимание!$", 500).isEmpty()); // found: no box

        // "Изменить" opens the dialog on the row found.
        xdotool({"mousemove", "--window", mainWindow, "300", "20", "click", "1"}); // the menu bar's empty end
        QTest::qWait(200);
        keys("Escape");
        keys("F2");
        QVERIFY2(!waitForWindow("^Изменение$", 10000).isEmpty(), "the dialog did not open again");
        QTest::qWait(300);
        keys("ctrl+a");
        type(QStringLiteral("Найдено"));
        keys("Return");
        QVERIFY2(waitUntilGone("^Изменение$", 10000), "the dialog did not close again");
        QCOMPARE(
            fx.stored("SELECT nazvanie FROM lekarstva WHERE latinskoenazvanie = 'Testaminum'").toString(),
            QStringLiteral("Найдено"));
        QCOMPARE(fx.stored("SELECT count(*) FROM lekarstva").toInt(), 7);

        // A name that is not there: the warning box.
        xdotool({"mousemove", "--window", mainWindow, "300", "20", "click", "1"});
        QTest::qWait(200);
        keys("Escape");
        keys("ctrl+f");
        QVERIFY(!waitForWindow("^Поиск$", 10000).isEmpty());
        QTest::qWait(300);
        keys("ctrl+a");
        type(QStringLiteral("Nihil"));
        keys("Return");
        QVERIFY2(!waitForWindow("^Внимание!$", 10000).isEmpty(), "no box for a name that is not there");
    }
};

QTEST_MAIN(EndToEndTest)
#include "tst_endtoend.moc"
