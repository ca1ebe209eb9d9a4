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
    // A real click of the mouse at the centre of the shown button; false when none is shown.
    bool click(const QString& button)
    {
        QString where;
        if (probe({"where", button, "20"}, &where) != 0) return false;
        const QStringList xy = where.split(' ');
        xdotool({"mousemove", "--sync", xy.value(0), xy.value(1), "click", "1"});
        return true;
    }

    QString m_pidFile;
    // Starts the program from the course folder on the display, in a session bus of its
    // own, and waits until its main window is up and active.
    bool launch(RadixFixture& fx, QProcess& program);
    void stop(QProcess& program);

private Q_SLOTS:
    void theoryTestToItsGrade();
    void helpNeverTrapsTheStudent();
};

bool EndToEndTest::launch(RadixFixture& fx, QProcess& program)
{
    // The program runs in a session bus of its own with the accessibility bus started in
    // it; the bus address and the program's process id are left in files for the test.
    const QString addressFile = fx.path("bus-address");
    m_pidFile = fx.path("program-pid");
    QProcessEnvironment env = endtoend::onDisplay();
    env.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    // Numbers as in Russia: the grade's decimal separator is a comma. Window titles are not
    // looked at: without the locale installed, X gets them garbled.
    env.insert("LANG", "ru_RU.UTF-8");
    env.remove("LC_ALL");
    env.remove("LC_NUMERIC");
    if (::geteuid() == 0) env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(fx.folder());
    program.start(QStringLiteral("dbus-run-session"),
                  {"--", "bash", "-c",
                   "echo \"$DBUS_SESSION_BUS_ADDRESS\" > \"$0\"; echo $$ > \"$1\"; "
                   "\"$2\" --launch-immediately & exec \"$3\"",
                   addressFile, m_pidFile, endtoend::BusLauncher, QStringLiteral(RADIXBOOK_BINARY)});
    if (!program.waitForStarted()) {
        qWarning() << program.errorString();
        return false;
    }
    if (!QTest::qWaitFor([&] { return !readFile(addressFile).isEmpty() && !readFile(m_pidFile).isEmpty(); },
                         10000))
        return false;
    m_busEnv = QProcessEnvironment::systemEnvironment();
    m_busEnv.insert("DBUS_SESSION_BUS_ADDRESS", readFile(addressFile));

    // The main window is up once its button is shown; the splash goes when the fade ends.
    if (shownText("ВЫХОД") != "ВЫХОД" || !gone("Заставка")) return false;
    const QString mainWindow =
        xdotool({"search", "--onlyvisible", "--pid", readFile(m_pidFile)}).split('\n').first();
    if (mainWindow.isEmpty()) return false;
    xdotool({"windowactivate", "--sync", mainWindow});
    return true;
}

void EndToEndTest::stop(QProcess& program)
{
    if (program.state() == QProcess::NotRunning) return;
    run("kill", {readFile(m_pidFile)});
    if (!program.waitForFinished(10000)) program.kill();
}

void EndToEndTest::theoryTestToItsGrade()
{
    const QString missing = endtoend::missing({"xdotool", "dbus-run-session"}, true);
    if (!missing.isEmpty()) QSKIP(qPrintable(missing));

    RadixFixture fx;
    fx.writeQuestions("wopros.dll", {"Вопрос первый", "Вопрос второй", "Вопрос третий", "Вопрос четвёртый"});
    fx.writeText("otwet.dll", "A\nB\nA\nA\n");
    QProcess program;
    auto stopping = qScopeGuard([&] { stop(program); });
    QVERIFY(launch(fx, program));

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

void EndToEndTest::helpNeverTrapsTheStudent()
{
    // No window manager runs on the display: the help window must close by itself, and
    // its focus grab must leave every button of the test free for the mouse.
    const QString missing = endtoend::missing({"xdotool", "dbus-run-session"}, true);
    if (!missing.isEmpty()) QSKIP(qPrintable(missing));

    RadixFixture fx;
    fx.writeQuestions("wopros.dll", {"Вопрос первый", "Вопрос второй", "Вопрос третий"});
    fx.writeText("otwet.dll", "A\nB\nC\n");
    QProcess program;
    auto stopping = qScopeGuard([&] { stop(program); });
    QVERIFY(launch(fx, program));
    const QString helpText = "Справка к учебнику";

    // F1 opens it, Esc closes it.
    xdotool({"key", "F1"});
    QVERIFY(!shownText(helpText).isEmpty());
    xdotool({"key", "Escape"});
    QVERIFY(gone(helpText));

    // Open again, and closed with a click on its own button.
    xdotool({"key", "F1"});
    QVERIFY(!shownText(helpText).isEmpty());
    QVERIFY(click("Закрыть"));
    QVERIFY(gone(helpText));

    // The theory test from the tests panel, then the help over it.
    xdotool({"key", "Return"});
    QCOMPARE(shownText("Проверим знание"), QString("Проверим знание теории"));
    xdotool({"key", "space"});
    QCOMPARE(shownText("Начать"), QString("Начать"));
    xdotool({"key", "F1"});
    QVERIFY(!shownText(helpText).isEmpty());

    // The mouse reaches "Начать" and then "Далее" with the help open.
    QVERIFY(click("Начать"));
    QCOMPARE(shownText("Вопрос первый"), QString("Вопрос первый"));
    QVERIFY(!shownText(helpText).isEmpty());
    QVERIFY(click("Далее"));
    QCOMPARE(shownText("Вопрос второй"), QString("Вопрос второй"));
    QVERIFY(!shownText(helpText).isEmpty());
}

WEB_WINDOWS_TEST_MAIN(EndToEndTest)
#include "tst_endtoend.moc"
