#include "media/mediaplayer.h"

#include "app/error.h"
#include "app/messages.h"
#include "media/gstreamer.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <atomic>
#include <memory>

#include <gst/gst.h>

namespace plat {

bool gst::ready()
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

QString gst::failureMessage(const QString& path, const QString& reason)
{
    const QString full = QFileInfo(path).absoluteFilePath();
    return reason.isEmpty() ? QStringLiteral("Не удалось воспроизвести файл: %1").arg(full)
                            : QStringLiteral("Не удалось воспроизвести файл: %1 (%2)").arg(full, reason);
}

QString gst::errorText(GstMessage* message)
{
    GError* error = nullptr;
    gst_message_parse_error(message, &error, nullptr);
    const QString text = QString::fromUtf8(error ? error->message : "");
    if (error)
        g_error_free(error);
    return text;
}

namespace {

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
                kind = StreamError;
                text = gst::errorText(message);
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
    // Back to READY and on again: the start of the file for every kind, MIDI included,
    // whose decoder does not seek. READY stops the streaming threads before the count
    // moves on, so an end reported by the previous play is recognised as stale.
    gst_element_set_state(playbin(m_sound), GST_STATE_READY);
    ++*m_generation;
    gst_element_set_state(playbin(m_sound), GST_STATE_PLAYING);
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
    return m_sound && m_soundPlaying;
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
