// The real program under an X display: started from a course folder, the student opens
// the theory test from the tests panel with the keyboard, answers every question, reads
// the grade and opens the help with F1; then leaves through the exit question. Keys go in through xdotool;
// what the windows show is read as a screen reader reads it (AT-SPI).

#include "fixture.h"

#include "tests/endtoend.h"
#include "web/webview.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include <unistd.h>

namespace {

using endtoend::run;
using endtoend::xdotool;

QString readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
}

} // namespace

class EndToEndTest : public QObject
{
    Q_OBJECT

    QProcessEnvironment m_busEnv;

    int probe(const QStringList& args, QString* output = nullptr)
    {
        int code = -1;
        const QString out =
            run(endtoend::SystemPython, QStringList{QStringLiteral(RADIXBOOK_PROBE)} + args, m_busEnv, &code);
        if (output) *output = out;
        return code;
    }
    // Text the program shows that contains `part`, read over the program's own bus.
    QString shownText(const QString& part)
    {
        QString text;
        probe({"text", part, "20"}, &text);
        return text;
    }
    bool gone(const QString& part) { return probe({"absent", part, "20"}) == 0; }
    bool press(const QString& button) { return probe({"press", button, "20"}) == 0; }

private Q_SLOTS:
    void theoryTestToItsGrade();
};

void EndToEndTest::theoryTestToItsGrade()
{
    const QString missing = endtoend::missing({"xdotool", "dbus-run-session"}, true);
    if (!missing.isEmpty()) QSKIP(qPrintable(missing));

    RadixFixture fx;
    fx.writeQuestions("wopros.dll", {"Вопрос первый", "Вопрос второй", "Вопрос третий", "Вопрос четвёртый"});
    fx.writeText("otwet.dll", "A\nB\nA\nA\n");

    // The program runs in a session bus of its own with the accessibility bus started in
    // it; the bus address and the program's process id are left in files for the test.
    const QString addressFile = fx.path("bus-address");
    const QString pidFile = fx.path("program-pid");
    QProcessEnvironment env = endtoend::onDisplay();
    env.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    // Numbers as in Russia: the grade's decimal separator is a comma. Window titles are not
    // looked at: without the locale installed, X gets them garbled.
    env.insert("LANG", "ru_RU.UTF-8");
    env.remove("LC_ALL");
    env.remove("LC_NUMERIC");
    if (::geteuid() == 0) env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QProcess program;
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(fx.folder());
    program.start(QStringLiteral("dbus-run-session"),
                  {"--", "bash", "-c",
                   "echo \"$DBUS_SESSION_BUS_ADDRESS\" > \"$0\"; echo $$ > \"$1\"; "
                   "\"$2\" --launch-immediately & exec \"$3\"",
                   addressFile, pidFile, endtoend::BusLauncher, QStringLiteral(RADIXBOOK_BINARY)});
    QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));
    auto stop = qScopeGuard([&] {
        if (program.state() != QProcess::NotRunning) {
            run("kill", {readFile(pidFile)});
            if (!program.waitForFinished(10000)) program.kill();
        }
    });

    QTRY_VERIFY_WITH_TIMEOUT(!readFile(addressFile).isEmpty() && !readFile(pidFile).isEmpty(), 10000);
    m_busEnv = QProcessEnvironment::systemEnvironment();
    m_busEnv.insert("DBUS_SESSION_BUS_ADDRESS", readFile(addressFile));

    // The main window is up once its button is shown; the splash goes when the fade ends.
    QCOMPARE(shownText("ВЫХОД"), QString("ВЫХОД"));
    QVERIFY(gone("Заставка"));
    const QString mainWindow =
        xdotool({"search", "--onlyvisible", "--pid", readFile(pidFile)}).split('\n').first();
    QVERIFY(!mainWindow.isEmpty());
    xdotool({"windowactivate", "--sync", mainWindow});

    // Enter is "Проверь себя"; the tests panel puts the focus on the theory test's button,
    // Space selects it and the test opens; Space again is "Начать".
    xdotool({"key", "Return"});
    QCOMPARE(shownText("Проверим знание"), QString("Проверим знание теории"));
    xdotool({"key", "space"});
    QCOMPARE(shownText("Начать"), QString("Начать"));
    xdotool({"key", "space"});
    QCOMPARE(shownText("Вопрос первый"), QString("Вопрос первый"));

    // "A" is selected from the start; Tab reaches "Далее", each Space answers "A".
    xdotool({"key", "Tab"});
    for (int question = 1; question <= 4; ++question) {
        xdotool({"key", "space"});
        QTest::qWait(200);
    }
    QCOMPARE(shownText("Ваша оценка"), QString("Ваша оценка - 3,75"));
    xdotool({"key", "Return"});
    QVERIFY(gone("Ваша оценка"));
    QVERIFY(gone("Перед Вами вопрос")); // the test window closed itself

    // The main window has the focus again, and F1 there opens the help.
    xdotool({"key", "F1"});
    QCOMPARE(shownText("Справка к учебнику"), QString("Справка к учебнику.\nНажмите F1."));

    // Leaving: "ВЫХОД", the question, OK; the program ends by itself.
    QVERIFY(press("ВЫХОД"));
    QCOMPARE(shownText("Вы действительно"), QString("Вы действительно хотите выйти из программы?"));
    QVERIFY(press("OK"));
    QVERIFY(program.waitForFinished(15000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
}

WEB_WINDOWS_TEST_MAIN(EndToEndTest)
#include "tst_endtoend.moc"
