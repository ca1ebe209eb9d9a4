#include "media/videoplayer.h"

#include "app/error.h"
#include "app/messages.h"
#include "media/gstreamer.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>

#include <atomic>
#include <cmath>
#include <mutex>

#include <gst/gst.h>

namespace plat {

VideoSurface::VideoSurface(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void VideoSurface::setFrame(const QImage& frame)
{
    m_frame = frame;
    update();
}

void VideoSurface::clear()
{
    m_frame = QImage();
    update();
}

void VideoSurface::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (m_frame.isNull())
        return;
    QRect shown(QPoint(0, 0), m_frame.size().scaled(size(), Qt::KeepAspectRatio));
    shown.moveCenter(rect().center());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(shown, m_frame);
}

// Filled by GStreamer's streaming threads, emptied on the GUI thread. Only the newest
// frame is kept: a GUI thread that falls behind skips frames instead of queueing them.
struct VideoPlayer::Shared
{
    // Reports are posted to it; it stops the streaming threads before it goes.
    VideoPlayer* player = nullptr;
    // Moves on whenever the pipeline is taken down; what was reported before is stale.
    std::atomic<unsigned> generation{0};

    std::mutex mutex;
    QImage frame;
    qint64 pts = -1; // nanoseconds
    int rateNum = 0;
    int rateDen = 1;
    unsigned frameGeneration = 0;
    bool framePending = false;
};

namespace {

enum MessageKind { EndOfStream = 1, StreamError = 2, Settled = 3 };

GstElement* element(void* p) { return static_cast<GstElement*>(p); }

void takeSample(VideoPlayer::Shared* shared, GstSample* sample)
{
    if (!sample)
        return;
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
            QImage frame = QImage(map.data, width, height, width * 4, QImage::Format_RGB32).copy();
            const GstClockTime pts = GST_BUFFER_PTS(buffer);
            bool post = false;
            {
                std::lock_guard lock(shared->mutex);
                shared->frame = std::move(frame);
                shared->pts = GST_CLOCK_TIME_IS_VALID(pts) ? qint64(pts) : -1;
                shared->rateNum = rateNum;
                shared->rateDen = rateDen > 0 ? rateDen : 1;
                shared->frameGeneration = shared->generation.load();
                post = !shared->framePending;
                shared->framePending = true;
            }
            if (post)
                QMetaObject::invokeMethod(shared->player, "takeFrame", Qt::QueuedConnection);
        }
        gst_buffer_unmap(buffer, &map);
    }
    gst_sample_unref(sample);
}

GstFlowReturn onPreroll(GstElement* sink, gpointer data)
{
    GstSample* sample = nullptr;
    g_signal_emit_by_name(sink, "pull-preroll", &sample);
    takeSample(static_cast<VideoPlayer::Shared*>(data), sample);
    return GST_FLOW_OK;
}

GstFlowReturn onSample(GstElement* sink, gpointer data)
{
    GstSample* sample = nullptr;
    g_signal_emit_by_name(sink, "pull-sample", &sample);
    takeSample(static_cast<VideoPlayer::Shared*>(data), sample);
    return GST_FLOW_OK;
}

GstBusSyncReply onBusMessage(GstBus*, GstMessage* message, gpointer data)
{
    auto* shared = static_cast<VideoPlayer::Shared*>(data);
    int kind = 0;
    QString text;
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_EOS:
        kind = EndOfStream;
        break;
    case GST_MESSAGE_ASYNC_DONE:
        kind = Settled;
        break;
    case GST_MESSAGE_ERROR:
        kind = StreamError;
        text = gst::errorText(message);
        break;
    default:
        break;
    }
    if (kind != 0)
        QMetaObject::invokeMethod(shared->player, "busMessage", Qt::QueuedConnection,
                                  Q_ARG(unsigned, shared->generation.load()), Q_ARG(int, kind),
                                  Q_ARG(QString, text));
    gst_message_unref(message);
    return GST_BUS_DROP;
}

} // namespace

VideoPlayer::VideoPlayer(QObject* parent) : QObject(parent), m_shared(std::make_shared<Shared>())
{
    m_shared->player = this;
}

VideoPlayer::~VideoPlayer()
{
    drop();
}

void VideoPlayer::open(const QString& path)
{
    close();
    const QString full = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
    if (full.isEmpty())
        throw Error(QStringLiteral("Не задано имя видеофайла"));
    if (!QFileInfo(full).isFile())
        throw Error(QStringLiteral("Не найден видеофайл: %1").arg(full));
    QFile probe(full);
    if (!probe.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Не удалось открыть файл: %1 (%2)").arg(full, probe.errorString()));
    probe.close();
    if (!gst::ready())
        throw Error(QStringLiteral("Воспроизведение видео недоступно: не удалось запустить GStreamer."));

    GstElement* bin = gst_element_factory_make("playbin", nullptr);
    GstElement* sink = gst_element_factory_make("appsink", nullptr);
    if (!bin || !sink) {
        if (bin)
            gst_object_unref(gst_object_ref_sink(bin));
        if (sink)
            gst_object_unref(gst_object_ref_sink(sink));
        throw Error(QStringLiteral("Воспроизведение видео недоступно: нет модулей playbin и appsink GStreamer."));
    }
    gst_object_ref_sink(bin);
    GstCaps* caps = gst_caps_from_string("video/x-raw,format=BGRx");
    // sync: frames come at the video's pace; two buffered frames keep the decoder a step
    // ahead without letting a seek show stale pictures.
    g_object_set(sink, "caps", caps, "emit-signals", TRUE, "sync", TRUE, "max-buffers", 2u, "drop", FALSE,
                 nullptr);
    gst_caps_unref(caps);
    g_signal_connect(sink, "new-preroll", G_CALLBACK(onPreroll), m_shared.get());
    g_signal_connect(sink, "new-sample", G_CALLBACK(onSample), m_shared.get());
    gchar* uri = gst_filename_to_uri(QFile::encodeName(full).constData(), nullptr);
    // Video, sound and software volume; no subtitles.
    g_object_set(bin, "uri", uri, "video-sink", sink, "flags", 0x1 | 0x2 | 0x10, nullptr);
    g_free(uri);
    GstBus* bus = gst_element_get_bus(bin);
    gst_bus_set_sync_handler(bus, onBusMessage, m_shared.get(), nullptr);
    gst_object_unref(bus);

    m_bin = bin;
    m_fileName = full;
    m_open = true;
    m_failed = false;
    // Paused, not playing: the first frame is decoded and shown, and a file the decoder
    // refuses is reported now rather than at the first press of Play.
    gst_element_set_state(bin, GST_STATE_PAUSED);
    Q_EMIT changed();
}

void VideoPlayer::close()
{
    if (!m_open)
        return;
    drop();
    m_open = false;
    if (m_surface)
        m_surface->clear();
    Q_EMIT changed();
}

void VideoPlayer::drop()
{
    if (!m_bin)
        return;
    GstElement* bin = element(m_bin);
    m_bin = nullptr;
    // NULL is reached synchronously: no streaming thread runs after this returns.
    gst_element_set_state(bin, GST_STATE_NULL);
    ++m_shared->generation;
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->frame = QImage();
    }
    gst_object_unref(bin);
    m_ready = false;
    m_playing = false;
    m_atEnd = false;
    m_pendingFrame = -1;
    m_frameIndex = 0;
    m_position = 0;
    m_duration = 0;
    m_durationNs = 0;
}

int VideoPlayer::lastFrame() const
{
    if (m_durationNs <= 0)
        return 0;
    const qint64 frames = qint64(gst_util_uint64_scale_round(quint64(m_durationNs), quint64(m_rateNum),
                                                              quint64(m_rateDen) * GST_SECOND));
    return int(qMax<qint64>(0, frames - 1));
}

void VideoPlayer::play()
{
    // Asked before the first frame is ready, the pipeline simply goes on to play.
    if (!m_open || m_failed || isPlaying())
        return;
    if (m_ready && (m_atEnd || m_frameIndex >= lastFrame())) {
        gst_element_set_state(element(m_bin), GST_STATE_PAUSED);
        seekTo(0);
    }
    m_atEnd = false;
    m_playing = true;
    gst_element_set_state(element(m_bin), GST_STATE_PLAYING);
    Q_EMIT changed();
}

void VideoPlayer::pause()
{
    if (!m_open || m_failed)
        return;
    m_playing = false;
    gst_element_set_state(element(m_bin), GST_STATE_PAUSED);
    Q_EMIT changed();
}

void VideoPlayer::showFrame(int index, bool keepPlaying)
{
    if (!isReady())
        return;
    const bool playOn = keepPlaying && isPlaying();
    if (!playOn) {
        m_playing = false;
        gst_element_set_state(element(m_bin), GST_STATE_PAUSED);
    }
    m_atEnd = false;
    seekTo(qBound(0, index, lastFrame()));
    Q_EMIT changed();
}

void VideoPlayer::seekTo(int index)
{
    // Aimed at the middle of the frame: an accurate seek then lands on that frame whatever
    // the rounding of the file's own time stamps.
    const quint64 frameStart = gst_util_uint64_scale(quint64(index), quint64(m_rateDen) * GST_SECOND, quint64(m_rateNum));
    const quint64 halfFrame = gst_util_uint64_scale(1, quint64(m_rateDen) * GST_SECOND, quint64(m_rateNum) * 2);
    m_pendingFrame = index;
    m_frameIndex = index;
    gst_element_seek(element(m_bin), 1.0, GST_FORMAT_TIME, GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                     GST_SEEK_TYPE_SET, gint64(frameStart + halfFrame), GST_SEEK_TYPE_NONE, -1);
}

void VideoPlayer::takeFrame()
{
    QImage frame;
    qint64 pts = -1;
    int rateNum = 0, rateDen = 1;
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->framePending = false;
        // The frame stays in place: a seek that settles on another frame than the one
        // aimed at takes it from here.
        if (m_shared->frameGeneration != m_shared->generation.load() || m_shared->frame.isNull())
            return;
        frame = m_shared->frame;
        pts = m_shared->pts;
        rateNum = m_shared->rateNum;
        rateDen = m_shared->rateDen;
    }
    if (!m_open)
        return;
    if (rateNum > 0) {
        m_rateNum = rateNum;
        m_rateDen = rateDen;
    }
    // A frame cut by a seek into its middle carries the seek's time, not its own start,
    // so the frame is the one whose time span holds the stamp (a millisecond of slack for
    // stamps rounded just below a frame's start).
    const int index = pts < 0 ? m_frameIndex
                              : int(gst_util_uint64_scale(quint64(pts) + GST_MSECOND, quint64(m_rateNum),
                                                          quint64(m_rateDen) * GST_SECOND));
    // Frames decoded before a seek may still arrive after it; the seek's own frame is the
    // one to show.
    if (m_pendingFrame >= 0 && index != m_pendingFrame)
        return;
    m_pendingFrame = -1;
    m_frameIndex = index;
    m_position = qint64(gst_util_uint64_scale(quint64(index), quint64(m_rateDen) * 1000, quint64(m_rateNum)));
    if (m_surface)
        m_surface->setFrame(frame);
    Q_EMIT changed();
}

void VideoPlayer::busMessage(unsigned generation, int kind, const QString& text)
{
    if (!m_open || generation != m_shared->generation.load())
        return;
    switch (kind) {
    case StreamError:
        m_playing = false;
        fail(text);
        break;
    case Settled:
        if (!m_ready) {
            gint64 duration = 0;
            if (gst_element_query_duration(element(m_bin), GST_FORMAT_TIME, &duration) && duration > 0) {
                m_durationNs = duration;
                m_duration = duration / GST_MSECOND;
            }
            m_ready = true;
        }
        // Whatever the seek landed on is what stands now.
        if (m_pendingFrame >= 0) {
            m_pendingFrame = -1;
            takeFrame();
        }
        Q_EMIT changed();
        break;
    case EndOfStream:
        if (m_playing) {
            m_playing = false;
            m_atEnd = true;
            Q_EMIT changed();
            Q_EMIT finished();
        }
        break;
    }
}

void VideoPlayer::fail(const QString& reason)
{
    if (m_failed)
        return;
    m_failed = true;
    const QString message = gst::failureMessage(m_fileName, reason);
    Q_EMIT changed();
    Q_EMIT failed(message);
    // The box runs a nested event loop; showing it from inside the player's own signal
    // would re-enter the player while it is still changing state, so it waits a turn.
    if (m_reportErrors)
        QMetaObject::invokeMethod(
            this, [message] { reportError(message); }, Qt::QueuedConnection);
}

} // namespace plat
