#pragma once

// Starting a program on the X display and waiting for its first window to be mapped: the
// start-up figures of bench_startup and bench_medstock.

#include <QString>

#include <optional>

struct _XDisplay; // Xlib's Display, kept out of the benchmarks' Qt code

namespace windowstart {

// Starts timed for each program and for the bare window, interleaved. One start's time
// varies by a fifth on a busy two-core machine, more than the margin the goals test, so the
// median is taken over more starts than a handful.
inline constexpr int Runs = 15;

// A connection to $DISPLAY that sees every top-level window being mapped.
class MapWatch
{
public:
    MapWatch();
    ~MapWatch();
    MapWatch(const MapWatch&) = delete;
    MapWatch& operator=(const MapWatch&) = delete;

    // False when there is no X display to start programs on.
    bool ok() const { return m_display != nullptr; }

    // Starts binary in folder (on the display only when QT_QPA_PLATFORM does not send it
    // elsewhere), its output thrown away, and kills it once its first window is mapped. Milliseconds from the
    // fork to that map, or nothing when no window came within the timeout.
    std::optional<double> startOnce(const QString& binary, const QString& folder, int timeoutMs = 30000);
    // One start of binary and one of the bare window, not timed: the work before may have
    // pushed their libraries and fonts out of memory, and a start that reads them from disk
    // measures the disk. False when either shows no window.
    bool warmUp(const QString& binary, const QString& bare, const QString& folder, int timeoutMs = 30000);

private:
    _XDisplay* m_display = nullptr;
};

} // namespace windowstart
