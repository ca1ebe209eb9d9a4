#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>


namespace plat {

// A sound player as the lessons use one: close / set file / open / play from the start,
// without waiting for the end. WAV, MIDI (FluidSynth with the installed General MIDI
// soundfont) and the sound of an AVI; pictures go through VideoPlayer.
//
// Sounds play through a GStreamer playbin of their own. Qt Multimedia 6.4's GStreamer
// backend can deadlock when a source is set while its previous pipeline is still
// announcing pads, and a lesson sets sources on every frame; a playbin taken down to NULL
// and rebuilt per file has no such race. The pipelines change state on a thread of their
// own, in the order asked: open(), play() and close() return without waiting for the
// sound device or the streaming threads.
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


Q_SIGNALS:
    void finished();              // reached the end of the media
    void failed(QString message); // the decoder refused the file

private:
    void fail(const QString& reason);
    void busMessage(unsigned generation, int type, const QString& text);
    void dropSound();

    struct Pipeline;
    struct BusContext;
    std::shared_ptr<Pipeline> m_pipeline; // of the open file
    // Counts opens, plays and closes. The pipeline's state changes run on a thread of
    // their own, which sets m_generation to the count of each change as it takes effect;
    // what the streaming threads report carries the count of its time, so the end of a
    // closed file or of a restarted play, and the errors of a closed file, are ignored.
    std::shared_ptr<std::atomic<unsigned>> m_generation = std::make_shared<std::atomic<unsigned>>(0);
    unsigned m_changes = 0;
    unsigned m_openedAt = 0; // the count of the open of the current file
    unsigned m_playedAt = 0; // and of its latest play
    bool m_soundPlaying = false;
    QString m_fileName;
    bool m_open = false;
    bool m_reportErrors = true;
    bool m_failed = false; // one report per opened file, though the backend may signal twice
};

} // namespace plat
