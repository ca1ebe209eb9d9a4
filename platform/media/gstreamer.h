#pragma once

#include "media/gstreamermodule.h"

#include <QString>

namespace plat::gst {

// GStreamer, loaded and started once for the whole program; false when it cannot start.
// The first call waits for the module; see prepareAhead().
bool ready();
// What the players ask of GStreamer; only once ready() said true.
const Module& module();
// Why ready() said false: the module's file not found or not loaded, or GStreamer's own
// reason for not starting.
QString unavailableReason();
// Loads and starts GStreamer on a worker, so that the first sound does not wait for it.
void prepareAhead();

// What the player says when the decoder refuses a file: the full path, and its reason.
QString failureMessage(const QString& path, const QString& reason);

// value * numerator / denominator without overflow, rounded down or to the nearest, as
// GStreamer's own time arithmetic does.
quint64 scale(quint64 value, quint64 numerator, quint64 denominator);
quint64 scaleRound(quint64 value, quint64 numerator, quint64 denominator);

inline constexpr quint64 Second = 1000000000;
inline constexpr quint64 Millisecond = 1000000;

} // namespace plat::gst
