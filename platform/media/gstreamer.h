#pragma once

#include <QString>

typedef struct _GstMessage GstMessage;

namespace plat::gst {

// GStreamer started once for the whole program; false when it cannot start.
bool ready();

// What the player says when the decoder refuses a file: the full path, and its reason.
QString failureMessage(const QString& path, const QString& reason);

// The text of an error message from a pipeline's bus.
QString errorText(GstMessage* message);

} // namespace plat::gst
