#include "windowstart.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

// Last: Xlib defines words (Status, Bool) that Qt's headers use.
#include <X11/Xlib.h>

namespace windowstart {

namespace {

using Clock = std::chrono::steady_clock;

// Waits for the next top-level window to be mapped; returns false after the deadline.
bool waitForMap(Display* display, Clock::time_point deadline)
{
    const int fd = ConnectionNumber(display);
    for (;;) {
        while (XPending(display)) {
            XEvent e;
            XNextEvent(display, &e);
            if (e.type == MapNotify) return true;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        poll(&p, 1, int(left));
    }
}

void drain(Display* display)
{
    XSync(display, False);
    while (XPending(display)) {
        XEvent e;
        XNextEvent(display, &e);
    }
}

} // namespace

MapWatch::MapWatch()
{
    m_display = XOpenDisplay(nullptr);
    if (m_display) XSelectInput(m_display, DefaultRootWindow(m_display), SubstructureNotifyMask);
}

MapWatch::~MapWatch()
{
    if (m_display) XCloseDisplay(m_display);
}

std::optional<double> MapWatch::startOnce(const QString& binary, const QString& folder, int timeoutMs)
{
    if (!m_display) return std::nullopt;
    drain(m_display);
    const QByteArray path = binary.toLocal8Bit();
    const QByteArray dir = folder.toLocal8Bit();
    // The child must not write out what the parent has not flushed yet.
    std::fflush(stdout);
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.constData()) != 0) _exit(127);
        // The programs' own output would mix with the figures.
        freopen("/dev/null", "w", stdout);
        freopen("/dev/null", "w", stderr);
        execl(path.constData(), path.constData(), static_cast<char*>(nullptr));
        _exit(127);
    }
    const bool mapped = waitForMap(m_display, start + std::chrono::milliseconds(timeoutMs));
    const auto end = Clock::now();
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    // The server drops the killed client's windows; let that settle before the next start.
    drain(m_display);
    if (!mapped) return std::nullopt;
    return std::chrono::duration<double, std::milli>(end - start).count();
}

bool MapWatch::warmUp(const QString& binary, const QString& bare, const QString& folder, int timeoutMs)
{
    return startOnce(binary, folder, timeoutMs) && startOnce(bare, folder, timeoutMs);
}

} // namespace windowstart
