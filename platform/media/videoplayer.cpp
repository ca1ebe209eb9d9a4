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

// Called on GStreamer's streaming threads.
void carryFrame(void* context, const QImage& frame, qint64 pts, int rateNum, int rateDen)
{
    auto* shared = static_cast<VideoPlayer::Shared*>(context);
    bool post = false;
    {
        std::lock_guard lock(shared->mutex);
        shared->frame = frame;
        shared->pts = pts;
        shared->rateNum = rateNum;
        shared->rateDen = rateDen;
        shared->frameGeneration = shared->generation.load();
        post = !shared->framePending;
        shared->framePending = true;
    }
    if (post) QMetaObject::invokeMethod(shared->player, "takeFrame", Qt::QueuedConnection);
}

void carryReport(void* context, int kind, const QString& text)
{
    auto* shared = static_cast<VideoPlayer::Shared*>(context);
    QMetaObject::invokeMethod(shared->player, "busMessage", Qt::QueuedConnection,
                              Q_ARG(unsigned, shared->generation.load()), Q_ARG(int, kind), Q_ARG(QString, text));
}

} // namespace

VideoPlayer::VideoPlayer(QObject* parent) : QObject(parent), m_shared(std::make_shared<Shared>())
{
    m_shared->player = this;
    // GStreamer is started in the background before the first video is opened.
    gst::prepareAhead();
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
        throw Error(QStringLiteral("Воспроизведение видео недоступно: не удалось запустить GStreamer (%1).")
                        .arg(gst::unavailableReason()));
    QString reason;
    void* bin = gst::module().makeVideo(QFile::encodeName(full), carryReport, carryFrame, m_shared.get(), &reason);
    if (!bin) throw Error(QStringLiteral("Воспроизведение видео недоступно: %1.").arg(reason));

    m_bin = bin;
    m_fileName = full;
    m_open = true;
    m_failed = false;
    // Paused, not playing: the first frame is decoded and shown, and a file the decoder
    // refuses is reported now rather than at the first press of Play.
    gst::module().setState(bin, gst::State::Paused);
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
    void* bin = m_bin;
    m_bin = nullptr;
    // NULL is reached synchronously: no streaming thread runs after this returns.
    gst::module().setState(bin, gst::State::Null);
    ++m_shared->generation;
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->frame = QImage();
    }
    gst::module().release(bin);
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
    const qint64 frames =
        qint64(gst::scaleRound(quint64(m_durationNs), quint64(m_rateNum), quint64(m_rateDen) * gst::Second));
    return int(qMax<qint64>(0, frames - 1));
}

void VideoPlayer::play()
{
    // Asked before the first frame is ready, the pipeline simply goes on to play.
    if (!m_open || m_failed || isPlaying())
        return;
    if (m_ready && (m_atEnd || m_frameIndex >= lastFrame())) {
        gst::module().setState(m_bin, gst::State::Paused);
        seekTo(0);
    }
    m_atEnd = false;
    m_playing = true;
    gst::module().setState(m_bin, gst::State::Playing);
    Q_EMIT changed();
}

void VideoPlayer::pause()
{
    if (!m_open || m_failed)
        return;
    m_playing = false;
    gst::module().setState(m_bin, gst::State::Paused);
    Q_EMIT changed();
}

void VideoPlayer::showFrame(int index, bool keepPlaying)
{
    if (!isReady())
        return;
    const bool playOn = keepPlaying && isPlaying();
    if (!playOn) {
        m_playing = false;
        gst::module().setState(m_bin, gst::State::Paused);
    }
    m_atEnd = false;
    seekTo(qBound(0, index, lastFrame()));
    Q_EMIT changed();
}

void VideoPlayer::seekTo(int index)
{
    // Aimed at the middle of the frame: an accurate seek then lands on that frame whatever
    // the rounding of the file's own time stamps.
    const quint64 frameStart = gst::scale(quint64(index), quint64(m_rateDen) * gst::Second, quint64(m_rateNum));
    const quint64 halfFrame = gst::scale(1, quint64(m_rateDen) * gst::Second, quint64(m_rateNum) * 2);
    m_pendingFrame = index;
    m_frameIndex = index;
    gst::module().seek(m_bin, qint64(frameStart + halfFrame));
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
                              : int(gst::scale(quint64(pts) + gst::Millisecond, quint64(m_rateNum),
                                               quint64(m_rateDen) * gst::Second));
    // Frames decoded before a seek may still arrive after it; the seek's own frame is the
    // one to show.
    if (m_pendingFrame >= 0 && index != m_pendingFrame)
        return;
    m_pendingFrame = -1;
    m_frameIndex = index;
    m_position = qint64(gst::scale(quint64(index), quint64(m_rateDen) * 1000, quint64(m_rateNum)));
    if (m_surface)
        m_surface->setFrame(frame);
    Q_EMIT changed();
}

void VideoPlayer::busMessage(unsigned generation, int kind, const QString& text)
{
    if (!m_open || generation != m_shared->generation.load())
        return;
    switch (kind) {
    case gst::StreamError:
        m_playing = false;
        fail(text);
        break;
    case gst::Settled:
        if (!m_ready) {
            if (const qint64 duration = gst::module().duration(m_bin); duration > 0) {
                m_durationNs = duration;
                m_duration = duration / qint64(gst::Millisecond);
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
    case gst::EndOfStream:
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
