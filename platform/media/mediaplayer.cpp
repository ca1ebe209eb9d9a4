#include "media/mediaplayer.h"

#include "app/error.h"
#include "app/messages.h"

#include <QAudioOutput>
#include <QFile>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QUrl>
#include <QVideoWidget>

namespace plat {

MediaPlayer::MediaPlayer(QObject* parent)
    : QObject(parent), m_player(new QMediaPlayer(this)), m_audio(new QAudioOutput(this))
{
    m_player->setAudioOutput(m_audio);
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (!m_open) return;
        if (status == QMediaPlayer::EndOfMedia)
            Q_EMIT finished();
        else if (status == QMediaPlayer::InvalidMedia)
            fail(m_player->errorString());
    });
    connect(m_player, &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error error, const QString& text) {
                if (m_open && error != QMediaPlayer::NoError) fail(text);
            });
}

MediaPlayer::~MediaPlayer()
{
    // Stopping first lets the backend wind its pipeline down before the outputs go.
    if (m_open) m_player->stop();
}

void MediaPlayer::setFileName(const QString& path)
{
    m_fileName = path;
}

void MediaPlayer::open()
{
    const QString full = m_fileName.isEmpty() ? QString() : QFileInfo(m_fileName).absoluteFilePath();
    if (full.isEmpty()) throw Error(QStringLiteral("Не задано имя звукового файла"));
    const QFileInfo info(full);
    if (!info.isFile()) throw Error(QStringLiteral("Не найден звуковой файл: %1").arg(full));
    // The backend opens files asynchronously and would only report a refusal later;
    // an unreadable file is the caller's error now, like a missing one.
    QFile probe(full);
    if (!probe.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Не удалось открыть файл: %1 (%2)").arg(full, probe.errorString()));
    probe.close();

    m_failed = false;
    m_open = true;
    m_player->setSource(QUrl::fromLocalFile(full));
}

void MediaPlayer::play()
{
    if (!m_open)
        throw Error(
            QStringLiteral("Звуковой файл не открыт: %1").arg(QFileInfo(m_fileName).absoluteFilePath()));
    // A seek to the start is not enough: the MIDI decoder ignores it and plays on from
    // where it was. Stopping rewinds every kind of file.
    m_player->stop();
    m_player->play();
}

void MediaPlayer::close()
{
    if (!m_open) return;
    // Cleared before the backend is told, so the status changes it reports while
    // unloading are not taken for the end or a failure of the closed file.
    m_open = false;
    m_player->stop();
    m_player->setSource(QUrl());
}

bool MediaPlayer::isPlaying() const
{
    return m_player->playbackState() == QMediaPlayer::PlayingState;
}

void MediaPlayer::setVideoOutput(QVideoWidget* surface)
{
    m_player->setVideoOutput(surface);
}

void MediaPlayer::fail(const QString& reason)
{
    if (m_failed) return;
    m_failed = true;
    const QString full = m_player->source().toLocalFile();
    const QString message = reason.isEmpty()
                                ? QStringLiteral("Не удалось воспроизвести файл: %1").arg(full)
                                : QStringLiteral("Не удалось воспроизвести файл: %1 (%2)").arg(full, reason);
    Q_EMIT failed(message);
    // The box runs a nested event loop; showing it from inside the backend's own signal
    // would re-enter the player while it is still changing state, so it waits a turn.
    if (m_reportErrors)
        QMetaObject::invokeMethod(
            this, [message] { reportError(message); }, Qt::QueuedConnection);
}

} // namespace plat
