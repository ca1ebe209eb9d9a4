#include "media/mediaplayer.h"

#include "app/error.h"
#include "app/messages.h"
#include "media/gstreamer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace plat {

namespace {

// The players' pipelines change state here, one change after another in the order they
// were asked for, on a thread of their own. A change waits for GStreamer: taking a sound
// down waits for its streaming threads to stop, preparing one opens the sound device. In
// the GUI thread that held up a lesson's frame by 5 to 150 ms whenever the frame started
// a sound; the player's own state (open, playing) is the caller's at once all the same.
//
// Changes start once the GUI thread is back in its event loop, behind the repaint it has
// pending: woken at once, the thread took the processor from the GUI thread on a busy
// machine, and the frame that started the sound waited for GStreamer all the same.
class PipelineControl
{
public:
    static PipelineControl& instance()
    {
        static PipelineControl control;
        return control;
    }

    void run(std::function<void()> change)
    {
        bool post = false;
        {
            std::lock_guard lock(m_mutex);
            m_changes.push_back(std::move(change));
            post = !m_releasePosted && QCoreApplication::instance();
            m_releasePosted = m_releasePosted || post;
            if (!post) m_released = m_changes.size();
        }
        if (post)
            QCoreApplication::postEvent(&m_release, new QEvent(ReleaseEvent), Qt::LowEventPriority);
        else
            m_wake.notify_one();
    }

    // At exit, the pipelines still being taken down are taken down to the end.
    ~PipelineControl()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
            m_released = m_changes.size();
        }
        m_wake.notify_one();
        m_thread.join();
    }

private:
    static inline const QEvent::Type ReleaseEvent = QEvent::Type(QEvent::registerEventType());

    struct Release : QObject
    {
        bool event(QEvent* event) override
        {
            if (event->type() != ReleaseEvent) return QObject::event(event);
            PipelineControl& control = instance();
            {
                std::lock_guard lock(control.m_mutex);
                control.m_releasePosted = false;
                control.m_released = control.m_changes.size();
            }
            control.m_wake.notify_one();
            return true;
        }
    };

    PipelineControl() : m_thread([this] { runChanges(); }) {}

    void runChanges()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_released > 0 || (m_stopping && m_changes.empty()); });
            if (m_released == 0) return;
            std::function<void()> change = std::move(m_changes.front());
            m_changes.pop_front();
            --m_released;
            lock.unlock();
            change();
            change = nullptr;
            lock.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_changes;
    size_t m_released = 0; // the first changes that may start
    bool m_releasePosted = false;
    bool m_stopping = false;
    Release m_release;    // receives the release in the GUI thread
    std::thread m_thread; // last: it starts on the members above
};

} // namespace

// The playbin of one opened file. Made, changed and taken down on the pipeline control
// thread only, so the GUI thread never waits for GStreamer.
struct MediaPlayer::Pipeline
{
    void* bin = nullptr;
};

// What the streaming threads tell the player, carried to the GUI thread.
struct MediaPlayer::BusContext
{
    QPointer<MediaPlayer> player;
    std::shared_ptr<std::atomic<unsigned>> generation;

    void tell(int kind, const QString& text) const
    {
        QPointer<MediaPlayer> to = player;
        const unsigned at = generation->load();
        if (to)
            QMetaObject::invokeMethod(
                to, [to, at, kind, text] {
                    if (to)
                        to->busMessage(at, kind, text);
                },
                Qt::QueuedConnection);
    }

    static void carry(void* context, int kind, const QString& text)
    {
        static_cast<const BusContext*>(context)->tell(kind, text);
    }
};

MediaPlayer::MediaPlayer(QObject* parent) : QObject(parent)
{
    // GStreamer is started in the background while the lesson gets ready, not when the
    // first sound is due.
    gst::prepareAhead();
}

MediaPlayer::~MediaPlayer()
{
    dropSound();
}

void MediaPlayer::setFileName(const QString& path)
{
    m_fileName = path;
}

void MediaPlayer::open()
{
    const QString full = m_fileName.isEmpty() ? QString() : QFileInfo(m_fileName).absoluteFilePath();
    if (full.isEmpty())
        throw Error(QStringLiteral("Не задано имя звукового файла"));
    const QFileInfo info(full);
    if (!info.isFile())
        throw Error(QStringLiteral("Не найден звуковой файл: %1").arg(full));
    // The decoder opens files asynchronously and would only report a refusal later; an
    // unreadable file is the caller's error now, like a missing one.
    QFile probe(full);
    if (!probe.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Не удалось открыть файл: %1 (%2)").arg(full, probe.errorString()));
    probe.close();

    m_failed = false;
    dropSound();
    if (!gst::ready())
        throw Error(QStringLiteral("Воспроизведение звука недоступно: не удалось запустить GStreamer (%1).")
                        .arg(gst::unavailableReason()));
    if (!gst::module().hasElement("playbin"))
        throw Error(QStringLiteral("Воспроизведение звука недоступно: нет модуля playbin GStreamer."));

    m_pipeline = std::make_shared<Pipeline>();
    m_open = true;
    m_openedAt = ++m_changes;
    m_playedAt = 0;
    // Prepared, not playing: a file the decoder refuses is reported as soon as the decoder
    // finds out, not at play(). What the pipeline reports from now on is this file's.
    auto* context = new BusContext{QPointer<MediaPlayer>(this), m_generation};
    PipelineControl::instance().run([pipeline = m_pipeline, context, opened = m_openedAt,
                                     file = QFile::encodeName(full)] {
        void* bin = gst::module().makeSound(file, BusContext::carry, context,
                                            [](void* data) { delete static_cast<BusContext*>(data); });
        if (!bin) {
            context->generation->store(opened);
            context->tell(gst::StreamError, QStringLiteral("нет модуля playbin GStreamer"));
            delete context;
            return;
        }
        pipeline->bin = bin;
        context->generation->store(opened);
        gst::module().setState(bin, gst::State::Paused);
    });
}

void MediaPlayer::play()
{
    if (!m_open)
        throw Error(QStringLiteral("Звуковой файл не открыт: %1").arg(QFileInfo(m_fileName).absoluteFilePath()));
    // Back to READY and on again: the start of the file for every kind, MIDI included,
    // whose decoder does not seek. READY stops the streaming threads before the count
    // moves on, so an end reported by the previous play is recognised as stale.
    m_playedAt = ++m_changes;
    PipelineControl::instance().run([pipeline = m_pipeline, generation = m_generation, played = m_playedAt] {
        if (!pipeline->bin)
            return;
        gst::module().setState(pipeline->bin, gst::State::Ready);
        generation->store(played);
        gst::module().setState(pipeline->bin, gst::State::Playing);
    });
    m_soundPlaying = true;
}

void MediaPlayer::close()
{
    if (!m_open)
        return;
    m_open = false;
    dropSound();
}

void MediaPlayer::dropSound()
{
    if (!m_pipeline)
        return;
    m_soundPlaying = false;
    ++m_changes;
    // NULL is reached before any later change of this player's starts, so nothing the old
    // pipeline reports can carry the count of a file opened after it.
    PipelineControl::instance().run([pipeline = std::move(m_pipeline)] {
        if (!pipeline->bin)
            return;
        gst::module().setState(pipeline->bin, gst::State::Null);
        gst::module().release(pipeline->bin);
        pipeline->bin = nullptr;
    });
}

void MediaPlayer::busMessage(unsigned generation, int type, const QString& text)
{
    // The message of a file since closed, or of a play() since restarted, is stale. An
    // error stays fresh across a restart: the file itself is at fault.
    if (!m_open || !m_pipeline)
        return;
    if (type == gst::StreamError) {
        if (generation < m_openedAt)
            return;
        m_soundPlaying = false;
        fail(text);
        return;
    }
    if (generation != m_playedAt)
        return;
    m_soundPlaying = false;
    Q_EMIT finished();
}

bool MediaPlayer::isPlaying() const
{
    return m_pipeline && m_soundPlaying;
}

void MediaPlayer::fail(const QString& reason)
{
    if (m_failed)
        return;
    m_failed = true;
    const QString message = gst::failureMessage(m_fileName, reason);
    Q_EMIT failed(message);
    // The box runs a nested event loop; showing it from inside the player's own signal
    // would re-enter the player while it is still changing state, so it waits a turn.
    if (m_reportErrors)
        QMetaObject::invokeMethod(
            this, [message] { reportError(message); }, Qt::QueuedConnection);
}

} // namespace plat
