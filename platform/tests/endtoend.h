#pragma once

// For the end-to-end tests: each starts a real program on the X display and works it from
// outside, with xdotool as a person at the keyboard and mouse would, or over the
// accessibility bus as a screen reader would.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QtTest>

namespace endtoend {

// The distribution's Python: pyatspi comes as a system package, not from a virtualenv.
inline const QString SystemPython = QStringLiteral("/usr/bin/python3");
inline const QString BusLauncher = QStringLiteral("/usr/libexec/at-spi-bus-launcher");

// Runs a program to its end and returns what it printed, trimmed. code gets the exit
// code, -1 when it crashed. A program still running after timeoutMs is killed.
inline QString run(const QString& program, const QStringList& args, const QProcessEnvironment& env = {},
                   int* code = nullptr, int timeoutMs = 60000)
{
    QProcess p;
    if (!env.isEmpty()) p.setProcessEnvironment(env);
    p.start(program, args);
    p.waitForFinished(timeoutMs);
    if (code) *code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Generous: "windowactivate --sync" waits for the window manager of a busy machine.
inline QString xdotool(const QStringList& args)
{
    return run(QStringLiteral("xdotool"), args, {}, nullptr, 30000);
}

// Why a test cannot drive a program here, or empty when it can: there is no X display or
// one of the tools is not installed; with accessibility, also the accessibility bus and
// python3-pyatspi.
inline QString missing(const QStringList& tools, bool accessibility = false)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) return QStringLiteral("no X display (run under xvfb-run)");
    for (const QString& tool : tools) {
        if (QStandardPaths::findExecutable(tool).isEmpty())
            return QStringLiteral("%1 is not installed").arg(tool);
    }
    if (accessibility) {
        if (!QFile::exists(BusLauncher)) return QStringLiteral("at-spi2-core is not installed");
        int code = -1;
        run(SystemPython, {QStringLiteral("-c"), QStringLiteral("import pyatspi")}, {}, &code);
        if (code != 0) return QStringLiteral("python3-pyatspi is not installed");
    }
    return {};
}

// The tests run offscreen; the program under test must be on the real display, where
// xdotool and the screenshots reach it.
inline QProcessEnvironment onDisplay()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // The folders the programs remember go to a scratch place, not the person's settings.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"),
               QDir::tempPath() + QStringLiteral("/courseware-tests-config"));
    return env;
}

// Starts the program on the display in folder, named as its course folder too, so the
// folder is opened whether or not it already holds the program's files.
inline void start(QProcess& program, const QString& binary, const QString& folder)
{
    program.setProcessEnvironment(onDisplay());
    program.setWorkingDirectory(folder);
    program.start(binary, {folder});
}

// The first visible window whose title matches, or empty after the timeout.
inline QString waitForWindow(const QString& title, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs) {
        const QString ids = xdotool({"search", "--onlyvisible", "--name", title});
        if (!ids.isEmpty()) return ids.split('\n').first();
        QTest::qWait(100);
    }
    return {};
}

// Whether every visible window whose title matches has gone before the timeout.
inline bool waitUntilGone(const QString& title, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs) {
        if (xdotool({"search", "--onlyvisible", "--name", title}).isEmpty()) return true;
        QTest::qWait(100);
    }
    return false;
}

// Gives every Russian letter a key of its own in the display's keymap, on key codes the
// keymap leaves empty or gives to multimedia keys, so xdotool types Cyrillic with keys that are there. Otherwise it
// rebinds a spare key for each letter and sets it back at once, and a program that reads
// the key after the rebinding is undone gets another letter or none: Cyrillic text typed
// that way loses characters on a loaded machine. Returns false when xmodmap is missing or
// the keymap has too few keys to spare. Call it while the program under test is connected:
// a server that loses its last client resets its keymap (test.sh starts Xvfb -noreset too).
inline bool mapCyrillicKeys()
{
    static const char* const letters[] = {"a",  "be", "ve",  "ghe",   "de",       "ie",   "io",       "zhe", "ze",
                                          "i",  "shorti", "ka", "el",  "em",      "en",   "o",        "pe",  "er",
                                          "es", "te", "u",   "ef",    "ha",       "tse",  "che",      "sha", "shcha",
                                          "hardsign", "yeru", "softsign", "e", "yu", "ya"};
    int code = -1;
    const QStringList table = run(QStringLiteral("xmodmap"), {QStringLiteral("-pke")}, {}, &code).split(u'\n');
    if (code != 0) return false;
    // Key codes without symbols ("keycode  93 =") first, then the multimedia keys, which
    // no test presses. A key that already carries a Cyrillic letter means an earlier test
    // has done the work.
    QStringList empty;
    QStringList media;
    for (const QString& line : table) {
        const QStringList parts = line.simplified().split(u' ');
        if (parts.size() < 3 || parts.at(0) != QLatin1String("keycode")) continue;
        if (parts.size() == 3) empty << parts.at(1);
        else if (parts.at(3).startsWith(QLatin1String("XF86"))) media << parts.at(1);
        if (line.contains(QLatin1String("Cyrillic_shcha"))) return true;
    }
    empty += media;
    if (empty.size() < int(std::size(letters))) return false;
    QStringList expressions;
    for (size_t i = 0; i < std::size(letters); ++i) {
        const QString small = QStringLiteral("Cyrillic_") + QLatin1String(letters[i]);
        const QString capital = QStringLiteral("Cyrillic_") + QString::fromLatin1(letters[i]).toUpper();
        expressions << QStringLiteral("-e") << QStringLiteral("keycode %1 = %2 %3").arg(empty.at(int(i)), small, capital);
    }
    run(QStringLiteral("xmodmap"), expressions, {}, &code);
    return code == 0;
}

// Polls until the X input focus is on the window (or one of its children), so keys typed
// next reach it and not the window that had the focus a moment ago.
inline bool waitForFocus(const QString& window, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs) {
        if (xdotool({"getwindowfocus", "-f"}) == window) return true;
        QTest::qWait(50);
    }
    return false;
}

// The real program on the display in a session bus of its own, with the accessibility bus
// started in it, so the test reads its windows as a screen reader does (atspi_probe.py) and
// still works it with real keys and clicks.
class AccessibleProgram
{
public:
    // appName: the program's application name, as the accessibility tree shows it.
    AccessibleProgram(QString appName, QString probe) : m_app(std::move(appName)), m_probe(std::move(probe)) {}
    ~AccessibleProgram() { stop(); }

    // Starts binary in folder; bus address and process id are left in files there.
    bool start(const QString& binary, const QString& folder, QProcessEnvironment env = onDisplay())
    {
        m_addressFile = folder + QStringLiteral("/.bus-address");
        m_pidFile = folder + QStringLiteral("/.program-pid");
        env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        m_process.setProcessEnvironment(env);
        m_process.setWorkingDirectory(folder);
        m_process.start(QStringLiteral("dbus-run-session"),
                        {"--", "bash", "-c",
                         "echo \"$DBUS_SESSION_BUS_ADDRESS\" > \"$0\"; echo $$ > \"$1\"; "
                         "\"$2\" --launch-immediately & exec \"$3\" \"$4\"",
                         m_addressFile, m_pidFile, BusLauncher, binary, folder});
        if (!m_process.waitForStarted()) return false;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 10000 && (readFile(m_addressFile).isEmpty() || readFile(m_pidFile).isEmpty()))
            QTest::qWait(50);
        m_busEnv = QProcessEnvironment::systemEnvironment();
        m_busEnv.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), readFile(m_addressFile));
        return !pid().isEmpty();
    }
    QString pid() const { return readFile(m_pidFile); }
    QProcess& process() { return m_process; }

    int probe(const QStringList& args, QString* output = nullptr)
    {
        int code = -1;
        const QString out = run(SystemPython, QStringList{m_probe, m_app} + args, m_busEnv, &code);
        if (output) *output = out;
        return code;
    }
    // Text the program shows that contains part, or empty after timeoutS seconds.
    QString shownText(const QString& part, int timeoutS = 20)
    {
        QString text;
        probe({QStringLiteral("text"), part, QString::number(timeoutS)}, &text);
        return text;
    }
    bool gone(const QString& part) { return probe({QStringLiteral("absent"), part, QStringLiteral("20")}) == 0; }
    bool press(const QString& button) { return probe({QStringLiteral("press"), button, QStringLiteral("20")}) == 0; }
    // A real click on the shown button (or check box) named name.
    bool click(const QString& name)
    {
        QString at;
        if (probe({QStringLiteral("where"), name, QStringLiteral("20")}, &at) != 0) return false;
        const QStringList xy = at.split(QLatin1Char(' '));
        xdotool({"mousemove", "--sync", xy.value(0), xy.value(1), "click", "1"});
        return true;
    }
    // The program's first visible window, or empty.
    QString firstWindow() const
    {
        return xdotool({"search", "--onlyvisible", "--pid", pid()}).split(QLatin1Char('\n')).first();
    }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning) return;
        run(QStringLiteral("kill"), {pid()});
        if (!m_process.waitForFinished(10000)) m_process.kill();
    }

private:
    static QString readFile(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
    }

    QString m_app;
    QString m_probe;
    QString m_addressFile;
    QString m_pidFile;
    QProcess m_process;
    QProcessEnvironment m_busEnv;
};

} // namespace endtoend
