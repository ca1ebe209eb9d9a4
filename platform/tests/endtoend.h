#pragma once

// For the end-to-end tests: each starts a real program on the X display and works it from
// outside, with xdotool as a person at the keyboard and mouse would, or over the
// accessibility bus as a screen reader would.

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
    return env;
}

// Starts the program on the display in folder, where it finds its files.
inline void start(QProcess& program, const QString& binary, const QString& folder)
{
    program.setProcessEnvironment(onDisplay());
    program.setWorkingDirectory(folder);
    program.start(binary, {});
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

} // namespace endtoend
