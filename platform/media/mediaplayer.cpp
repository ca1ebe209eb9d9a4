#include "media/mediaplayer.h"

#include "app/error.h"
#include "app/messages.h"

#include <QAudioOutput>
#include <QFile>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QPointer>
#include <QUrl>
#include <QVideoWidget>

#include <atomic>
#include <memory>

#include <gst/gst.h>

namespace plat {

namespace {

bool gstreamerReady()
{
    static const bool ready = [] {
        GError* error = nullptr;
        const bool ok = gst_init_check(nullptr, nullptr, &error);
        if (error)
            g_error_free(error);
        return ok;
    }();
    return ready;
}

GstElement* playbin(void* p) { return static_cast<GstElement*>(p); }

// What the streaming threads tell the player, carried to the GUI thread.
struct BusContext
{
    QPointer<MediaPlayer> player;
    std::shared_ptr<std::atomic<unsigned>> generation;
};

enum MessageKind { EndOfStream = 1, StreamError = 2 };

} // namespace

MediaPlayer::MediaPlayer(QObject* parent) : QObject(parent)
{
}

MediaPlayer::~MediaPlayer()
{
    dropSound();
    // Stopping first lets the backend wind its pipeline down before the outputs go.
    if (m_player && m_open)
        m_player->stop();
}

QMediaPlayer* MediaPlayer::backend() const
{
    if (!m_player) {
        auto* self = const_cast<MediaPlayer*>(this);
        m_player = new QMediaPlayer(self);
        m_audio = new QAudioOutput(self);
        m_player->setAudioOutput(m_audio);
        connect(m_player, &QMediaPlayer::mediaStatusChanged, self, [self](QMediaPlayer::MediaStatus status) {
            if (!self->m_open)
                return;
            if (status == QMediaPlayer::EndOfMedia)
                Q_EMIT self->finished();
            else if (status == QMediaPlayer::InvalidMedia)
                self->fail(self->m_player->errorString());
        });
        connect(m_player, &QMediaPlayer::errorOccurred, self, [self](QMediaPlayer::Error error, const QString& text) {
            if (self->m_open && error != QMediaPlayer::NoError)
                self->fail(text);
        });
    }
    return m_player;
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
    if (m_surface) {
        m_open = true;
        backend()->setSource(QUrl::fromLocalFile(full));
        return;
    }

    dropSound();
    if (!gstreamerReady())
        throw Error(QStringLiteral("Воспроизведение звука недоступно: не удалось запустить GStreamer."));
    GstElement* bin = gst_element_factory_make("playbin", nullptr);
    if (!bin)
        throw Error(QStringLiteral("Воспроизведение звука недоступно: нет модуля playbin GStreamer."));
    gst_object_ref_sink(bin);
    gchar* uri = gst_filename_to_uri(QFile::encodeName(full).constData(), nullptr);
    // Sounds only: no video or subtitle branches for a WAV or MIDI file.
    g_object_set(bin, "uri", uri, "flags", 0x2 /* audio */, nullptr);
    g_free(uri);

    GstBus* bus = gst_element_get_bus(bin);
    auto* context = new BusContext{QPointer<MediaPlayer>(this), m_generation};
    gst_bus_set_sync_handler(
        bus,
        [](GstBus*, GstMessage* message, gpointer data) -> GstBusSyncReply {
            const auto* ctx = static_cast<const BusContext*>(data);
            int kind = 0;
            QString text;
            if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS) {
                kind = EndOfStream;
            } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
                GError* error = nullptr;
                gst_message_parse_error(message, &error, nullptr);
                kind = StreamError;
                text = QString::fromUtf8(error ? error->message : "");
                if (error)
                    g_error_free(error);
            }
            if (kind != 0) {
                QPointer<MediaPlayer> player = ctx->player;
                const unsigned generation = ctx->generation->load();
                if (player)
                    QMetaObject::invokeMethod(
                        player, [player, generation, kind, text] {
                            if (player)
                                player->busMessage(generation, kind, text);
                        },
                        Qt::QueuedConnection);
            }
            gst_message_unref(message);
            return GST_BUS_DROP;
        },
        context, [](gpointer data) { delete static_cast<BusContext*>(data); });
    gst_object_unref(bus);

    m_sound = bin;
    m_open = true;
    // Prepared, not playing: a file the decoder refuses is reported now, not at play().
    gst_element_set_state(bin, GST_STATE_PAUSED);
}

void MediaPlayer::play()
{
    if (!m_open)
        throw Error(QStringLiteral("Звуковой файл не открыт: %1").arg(QFileInfo(m_fileName).absoluteFilePath()));
    if (m_sound) {
        // Back to READY and on again: the start of the file for every kind, MIDI included,
        // whose decoder does not seek. READY stops the streaming threads before the count
        // moves on, so an end reported by the previous play is recognised as stale.
        gst_element_set_state(playbin(m_sound), GST_STATE_READY);
        ++*m_generation;
        gst_element_set_state(playbin(m_sound), GST_STATE_PLAYING);
        m_soundPlaying = true;
        return;
    }
    // A seek to the start is not enough: the MIDI decoder ignores it and plays on from
    // where it was. Stopping rewinds every kind of file.
    backend()->stop();
    backend()->play();
}

void MediaPlayer::close()
{
    if (!m_open)
        return;
    // Cleared before the backend is told, so the status changes it reports while
    // unloading are not taken for the end or a failure of the closed file.
    m_open = false;
    if (m_sound) {
        dropSound();
        return;
    }
    m_player->stop();
    m_player->setSource(QUrl());
}

void MediaPlayer::dropSound()
{
    if (!m_sound)
        return;
    GstElement* bin = playbin(m_sound);
    m_sound = nullptr;
    m_soundPlaying = false;
    // NULL is reached synchronously: no streaming thread runs after this returns.
    gst_element_set_state(bin, GST_STATE_NULL);
    ++*m_generation;
    gst_object_unref(bin);
}

void MediaPlayer::busMessage(unsigned generation, int type, const QString& text)
{
    // The message of a file since closed, or of a play() since restarted, is stale. An
    // error stays fresh across a restart: the file itself is at fault.
    if (!m_open || !m_sound)
        return;
    if (type == StreamError) {
        m_soundPlaying = false;
        fail(text);
        return;
    }
    if (generation != m_generation->load())
        return;
    m_soundPlaying = false;
    Q_EMIT finished();
}

bool MediaPlayer::isPlaying() const
{
    if (m_sound)
        return m_soundPlaying;
    return m_player && m_player->playbackState() == QMediaPlayer::PlayingState;
}

void MediaPlayer::setVideoOutput(QVideoWidget* surface)
{
    m_surface = surface;
    backend()->setVideoOutput(surface);
}

void MediaPlayer::fail(const QString& reason)
{
    if (m_failed)
        return;
    m_failed = true;
    const QString full = QFileInfo(m_fileName).absoluteFilePath();
    const QString message = reason.isEmpty()
                                ? QStringLiteral("Не удалось воспроизвести файл: %1").arg(full)
                                : QStringLiteral("Не удалось воспроизвести файл: %1 (%2)").arg(full, reason);
    Q_EMIT failed(message);
    // The box runs a nested event loop; showing it from inside the player's own signal
    // would re-enter the player while it is still changing state, so it waits a turn.
    if (m_reportErrors)
        QMetaObject::invokeMethod(
            this, [message] { reportError(message); }, Qt::QueuedConnection);
}

} // namespace plat
