#pragma once

#include <QObject>
#include <QString>

class QMediaPlayer;
class QAudioOutput;
class QVideoWidget;

namespace plat {

// A media player as the lesson and page programs use one: close / set file / open / play
// from the start, without waiting for the end. WAV, MIDI (FluidSynth with the installed
// General MIDI soundfont) and AVI, through Qt Multimedia on GStreamer.
class MediaPlayer : public QObject
{
    Q_OBJECT
public:
    explicit MediaPlayer(QObject* parent = nullptr);
    ~MediaPlayer() override;

    void setFileName(const QString& path);
    QString fileName() const { return m_fileName; }

    // Opens the file set by setFileName. Throws plat::Error naming the full path when the
    // file is missing or unreadable. A file that exists but cannot be decoded is reported
    // when the decoder finds out (failed(), and the error box), without blocking.
    void open();
    bool isOpen() const { return m_open; }
    // Plays from the start; the caller does not wait. Throws when the player is not open.
    void play();
    // Stops and closes; closing a closed player does nothing.
    void close();

    bool isPlaying() const;

    // Whether a decoder failure also shows the error box (the default) besides failed().
    // Tests that provoke failures on purpose turn it off.
    void setReportErrors(bool report) { m_reportErrors = report; }
    bool reportErrors() const { return m_reportErrors; }

    void setVideoOutput(QVideoWidget* surface);
    QMediaPlayer* backend() const { return m_player; }

Q_SIGNALS:
    void finished();              // reached the end of the media
    void failed(QString message); // the decoder refused the file

private:
    void fail(const QString& reason);

    QMediaPlayer* m_player = nullptr;
    QAudioOutput* m_audio = nullptr;
    QString m_fileName;
    bool m_open = false;
    bool m_reportErrors = true;
    bool m_failed = false; // one report per opened file, though the backend may signal twice
};

} // namespace plat
