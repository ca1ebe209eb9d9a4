// The players' use of GStreamer, loaded by the programs as a module (media/gstreamer.cpp).

#include "media/gstreamermodule.h"

#include <gst/gst.h>

namespace {

using plat::gst::Module;
using plat::gst::State;

// Wraps GStreamer playbin pipelines in plain functions and hands them out through one table, so
// that callers hold a pipeline only as an untyped pointer. A maker builds a playbin, points it at
// the file and hooks a synchronous handler onto its bus; the caller then drives it with setState()
// and seek() and ends with release(). Messages and video frames travel the other way, through the
// caller's function pointers, on whichever GStreamer thread raised them. start() has to succeed
// before any other entry is used.
GstElement* element(void* p)
{
    return static_cast<GstElement*>(p);
}

QString errorText(GstMessage* message)
{
    // The parse call hands over a newly allocated error, so its text is copied into the QString
    // before the error is freed.
    GError* error = nullptr;
    gst_message_parse_error(message, &error, nullptr);
    const QString text = QString::fromUtf8(error ? error->message : "");
    if (error) g_error_free(error);
    return text;
}

bool start(QString* reason)
{
    GError* error = nullptr;
    const bool ok = gst_init_check(nullptr, nullptr, &error);
    if (!ok && reason) *reason = QString::fromUtf8(error ? error->message : "gst_init_check");
    if (error) g_error_free(error);
    return ok;
}

bool hasElement(const char* factoryName)
{
    GstElementFactory* factory = gst_element_factory_find(factoryName);
    if (factory) gst_object_unref(factory);
    // The factory is already given back here; the pointer serves only as a yes or no.
    return factory;
}

// Belongs to the sound bus's handler: the destroy callback given with it releases the context,
// then deletes this.
struct SoundBus
{
    plat::gst::ReportFunction report;
    void* context;
    void (*releaseContext)(void*);
};

GstBusSyncReply carrySoundMessage(GstBus*, GstMessage* message, gpointer data)
{
    const auto* bus = static_cast<const SoundBus*>(data);
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS)
        bus->report(bus->context, plat::gst::EndOfStream, {});
    else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR)
        bus->report(bus->context, plat::gst::StreamError, errorText(message));
    // A handler that answers DROP keeps the message and must unref it. Nothing is queued on the
    // bus, so no main loop has to empty it.
    gst_message_unref(message);
    return GST_BUS_DROP;
}

void* makeSound(const QByteArray& localFile, plat::gst::ReportFunction report, void* context,
                void (*releaseContext)(void*))
{
    GstElement* bin = gst_element_factory_make("playbin", nullptr);
    if (!bin) return nullptr;
    // Turns the floating reference of a new element into an owned one, which release() later gives
    // back.
    gst_object_ref_sink(bin);
    gchar* uri = gst_filename_to_uri(localFile.constData(), nullptr);
    // Sounds only: no video or subtitle branches for a WAV or MIDI file.
    g_object_set(bin, "uri", uri, "flags", 0x2 /* audio */, nullptr);
    g_free(uri);
    GstBus* bus = gst_element_get_bus(bin);
    gst_bus_set_sync_handler(bus, carrySoundMessage, new SoundBus{report, context, releaseContext},
                             [](gpointer data) {
                                 auto* bus = static_cast<SoundBus*>(data);
                                 bus->releaseContext(bus->context);
                                 delete bus;
                             });
    gst_object_unref(bus);
    return bin;
}

// Has no release function, unlike SoundBus: the context stays the caller's and must outlive every
// report and frame.
struct VideoBus
{
    plat::gst::ReportFunction report;
    plat::gst::FrameFunction frame;
    void* context;
};

// Takes over the sample, which is null when the sink has stopped or reached the end. Caps and
// buffer are only borrowed from it, so it is unreffed last.
void takeSample(const VideoBus* bus, GstSample* sample)
{
    if (!sample) return;
    GstCaps* caps = gst_sample_get_caps(sample);
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    const GstStructure* s = caps ? gst_caps_get_structure(caps, 0) : nullptr;
    int width = 0, height = 0, rateNum = 0, rateDen = 1;
    if (s) {
        gst_structure_get_int(s, "width", &width);
        gst_structure_get_int(s, "height", &height);
        gst_structure_get_fraction(s, "framerate", &rateNum, &rateDen);
    }
    GstMapInfo map;
    if (buffer && width > 0 && height > 0 && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
        // BGRx rows are four bytes a pixel with no padding: the layout of RGB32.
        if (map.size >= gsize(width) * height * 4) {
            const GstClockTime pts = GST_BUFFER_PTS(buffer);
            // The QImage only wraps the mapped memory, so copy() must happen before the unmap
            // below.
            bus->frame(bus->context, QImage(map.data, width, height, width * 4, QImage::Format_RGB32).copy(),
                       GST_CLOCK_TIME_IS_VALID(pts) ? qint64(pts) : -1, rateNum, rateDen > 0 ? rateDen : 1);
        }
        gst_buffer_unmap(buffer, &map);
    }
    gst_sample_unref(sample);
}

GstFlowReturn onPreroll(GstElement* sink, gpointer data)
{
    GstSample* sample = nullptr;
    g_signal_emit_by_name(sink, "pull-preroll", &sample);
    takeSample(static_cast<const VideoBus*>(data), sample);
    return GST_FLOW_OK;
}

// The sink also returns the preroll frame as the first sample once playing, so the same picture
// can reach the frame function twice.
GstFlowReturn onSample(GstElement* sink, gpointer data)
{
    GstSample* sample = nullptr;
    g_signal_emit_by_name(sink, "pull-sample", &sample);
    takeSample(static_cast<const VideoBus*>(data), sample);
    return GST_FLOW_OK;
}

GstBusSyncReply carryVideoMessage(GstBus*, GstMessage* message, gpointer data)
{
    const auto* bus = static_cast<const VideoBus*>(data);
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_EOS:
        bus->report(bus->context, plat::gst::EndOfStream, {});
        break;
    // Posted when the pipeline has prerolled, after pausing or after a flushing seek.
    case GST_MESSAGE_ASYNC_DONE:
        bus->report(bus->context, plat::gst::Settled, {});
        break;
    case GST_MESSAGE_ERROR:
        bus->report(bus->context, plat::gst::StreamError, errorText(message));
        break;
    default:
        break;
    }
    gst_message_unref(message);
    return GST_BUS_DROP;
}

void* makeVideo(const QByteArray& localFile, plat::gst::ReportFunction report, plat::gst::FrameFunction frame,
                void* context, QString* reason)
{
    GstElement* bin = gst_element_factory_make("playbin", nullptr);
    GstElement* sink = gst_element_factory_make("appsink", nullptr);
    if (!bin || !sink) {
        // Whichever element was made is still floating; sinking it first makes the unref a proper
        // destruction.
        if (bin) gst_object_unref(gst_object_ref_sink(bin));
        if (sink) gst_object_unref(gst_object_ref_sink(sink));
        if (reason) *reason = QStringLiteral("нет модулей playbin и appsink GStreamer");
        return nullptr;
    }
    gst_object_ref_sink(bin);
    // The sink's signal handlers and the bus share one context, freed with the pipeline.
    auto* bus = new VideoBus{report, frame, context};
    g_object_set_data_full(G_OBJECT(bin), "courseware-video-bus", bus,
                           [](gpointer data) { delete static_cast<VideoBus*>(data); });
    GstCaps* caps = gst_caps_from_string("video/x-raw,format=BGRx");
    // sync: frames come at the video's pace; two buffered frames keep the decoder a step
    // ahead without letting a seek show stale pictures.
    g_object_set(sink, "caps", caps, "emit-signals", TRUE, "sync", TRUE, "max-buffers", 2u, "drop", FALSE,
                 nullptr);
    gst_caps_unref(caps);
    g_signal_connect(sink, "new-preroll", G_CALLBACK(onPreroll), bus);
    g_signal_connect(sink, "new-sample", G_CALLBACK(onSample), bus);
    gchar* uri = gst_filename_to_uri(localFile.constData(), nullptr);
    // Video, sound and software volume; no subtitles.
    g_object_set(bin, "uri", uri, "video-sink", sink, "flags", 0x1 | 0x2 | 0x10, nullptr);
    g_free(uri);
    GstBus* pipelineBus = gst_element_get_bus(bin);
    // No destroy callback: the data attached to the bin already frees this struct, and a second
    // owner would delete it twice.
    gst_bus_set_sync_handler(pipelineBus, carryVideoMessage, bus, nullptr);
    gst_object_unref(pipelineBus);
    return bin;
}

void setState(void* pipeline, State state)
{
    // Indexed by State, so the order must match that enum: Paused is 2 and picks GST_STATE_PAUSED.
    static constexpr GstState states[] = {GST_STATE_NULL, GST_STATE_READY, GST_STATE_PAUSED,
                                          GST_STATE_PLAYING};
    gst_element_set_state(element(pipeline), states[int(state)]);
}

void seek(void* pipeline, qint64 nanoseconds)
{
    // Normal speed, with the stop position left as it was.
    gst_element_seek(element(pipeline), 1.0, GST_FORMAT_TIME,
                     GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE), GST_SEEK_TYPE_SET,
                     gint64(nanoseconds), GST_SEEK_TYPE_NONE, -1);
}

qint64 duration(void* pipeline)
{
    gint64 value = 0;
    // A failed query and a zero length both come out as -1.
    return gst_element_query_duration(element(pipeline), GST_FORMAT_TIME, &value) && value > 0 ? qint64(value)
                                                                                               : -1;
}

void release(void* pipeline)
{
    gst_object_unref(element(pipeline));
}

} // namespace

// The C linkage keeps the name unmangled for dlsym() and makes the const object visible outside
// this file; the name must equal ModuleSymbol. Entries are matched by position, so they follow the
// field order of Module.
extern "C" Q_DECL_EXPORT const Module courseware_gstreamer_module = {
    start, hasElement, makeSound, makeVideo, setState, seek, duration, release,
};
