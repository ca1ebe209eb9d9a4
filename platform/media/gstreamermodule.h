#pragma once

// What the players ask of GStreamer, answered by a module of its own,
// libcourseware-gstreamer.so: the programs do not link GStreamer. Linked, GStreamer and the
// libraries it brings were loaded before a program's first window for sounds that come
// later, if at all; as a module it is loaded in the background once the players exist, or
// at the first sound. Shared by the players (media/) and the module (media/gst/).

#include <QByteArray>
#include <QImage>
#include <QString>

namespace plat::gst {

inline constexpr char ModuleFile[] = "libcourseware-gstreamer.so";
inline constexpr char ModuleSymbol[] = "courseware_gstreamer_module";

enum class State { Null, Ready, Paused, Playing };

// What a pipeline's bus says, passed on from GStreamer's threads.
enum MessageKind { EndOfStream = 1, StreamError = 2, Settled = 3 };
// Called on a streaming thread; text is the decoder's reason for a StreamError.
using ReportFunction = void (*)(void* context, int kind, const QString& text);
// A decoded video frame, copied out of GStreamer's buffer; pts in nanoseconds or -1.
using FrameFunction = void (*)(void* context, const QImage& frame, qint64 pts, int rateNum, int rateDen);

struct Module
{
    // Starts GStreamer once for the process; false with the reason when it cannot start.
    bool (*start)(QString* reason);
    bool (*hasElement)(const char* factoryName);
    // A playbin for the sound of a file (no video branch), not yet paused. Reports only
    // end of stream and errors. The pipeline owns context from then on and calls
    // releaseContext when it goes. Null, context still the caller's, when GStreamer has no
    // playbin.
    void* (*makeSound)(const QByteArray& localFile, ReportFunction report, void* context,
                       void (*releaseContext)(void*));
    // A playbin with video, sound and software volume, its frames as RGB32 images.
    // Reports end of stream, errors and settled states. Null, with the reason, when an
    // element is missing.
    void* (*makeVideo)(const QByteArray& localFile, ReportFunction report, FrameFunction frame, void* context,
                       QString* reason);
    void (*setState)(void* pipeline, State state);
    // An accurate, flushing seek to the given time.
    void (*seek)(void* pipeline, qint64 nanoseconds);
    // Nanoseconds, or -1 when not known yet.
    qint64 (*duration)(void* pipeline);
    // Drops the caller's reference: set it to Null first.
    void (*release)(void* pipeline);
};

} // namespace plat::gst
