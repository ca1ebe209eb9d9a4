#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <QWidget>

#include <memory>

namespace plat {

// Where a video's frames are shown: the frame scaled to fit, in its proportions, on black.
// An ordinary widget that paints the last frame it was given, so hiding and showing the
// window, or reading the picture back, needs nothing from the graphics driver.
class VideoSurface : public QWidget
{
    Q_OBJECT
public:
    explicit VideoSurface(QWidget* parent = nullptr);

    void setFrame(const QImage& frame);
    void clear();
    QImage frame() const { return m_frame; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_frame;
};

// A video file played onto a VideoSurface through a GStreamer playbin of its own, with
// every position the player reaches shown as a whole frame: an opened file shows its first
// frame, a seek shows the frame it lands on, the end keeps the last frame.
//
// Qt Multimedia's video widget was not used: on the Qt of Debian 12 it showed nothing after
// its window was hidden and shown again, and its seeks to the very end or from a stopped
// player left it black.
class VideoPlayer : public QObject
{
    Q_OBJECT
public:
    explicit VideoPlayer(QObject* parent = nullptr);
    ~VideoPlayer() override;

    void setSurface(VideoSurface* surface) { m_surface = surface; }

    // Opens the file and prepares its first frame, without playing. Throws plat::Error
    // naming the full path when the file is missing or unreadable; a file the decoder
    // refuses is reported when it finds out (failed(), and the error box).
    void open(const QString& path);
    void close();
    QString fileName() const { return m_fileName; }
    bool isOpen() const { return m_open; }
    // Opened, first frame decoded and length known: showFrame() applies (play and pause
    // apply as soon as the file is open).
    bool isReady() const { return m_open && !m_failed && m_ready; }
    bool hasFailed() const { return m_failed; }

    bool isPlaying() const { return m_open && m_playing && !m_atEnd; }
    // Played to the end: the last frame stays, and play() starts again from the first.
    bool atEnd() const { return m_atEnd; }

    // On from the frame shown; from the first frame at or after the last one.
    void play();
    // Holds the frame shown.
    void pause();
    // Holds the given frame (clamped to the video); a playing video plays on from it when
    // `keepPlaying` is set.
    void showFrame(int index, bool keepPlaying = false);

    int frameIndex() const { return m_frameIndex; }
    int lastFrame() const;
    // Milliseconds: the start of the frame shown, and the length of the whole video.
    qint64 position() const { return m_position; }
    qint64 duration() const { return m_duration; }

    void setReportErrors(bool report) { m_reportErrors = report; }

    struct Shared; // what the streaming threads hand over, see videoplayer.cpp

Q_SIGNALS:
    // A frame was shown, or the player's state or readiness changed.
    void changed();
    void finished();
    void failed(QString message);

private:
    // Posted by the streaming threads, run on the GUI thread.
    Q_INVOKABLE void takeFrame();
    Q_INVOKABLE void busMessage(unsigned generation, int kind, const QString& text);
    void seekTo(int index);
    void fail(const QString& reason);
    void drop();

    VideoSurface* m_surface = nullptr;
    void* m_bin = nullptr; // the playbin (GstElement)
    std::shared_ptr<Shared> m_shared;
    QString m_fileName;
    bool m_open = false;
    bool m_ready = false;
    bool m_failed = false;
    bool m_playing = false; // asked to play (the pipeline may still be getting there)
    bool m_atEnd = false;
    bool m_reportErrors = true;
    int m_frameIndex = 0;   // the frame shown, or the one a seek is bringing
    int m_pendingFrame = -1; // the frame a seek is bringing, until it is shown
    qint64 m_durationNs = 0;
    qint64 m_position = 0;
    qint64 m_duration = 0;
    // Frame timing: frame k starts at k * m_rateDen / m_rateNum seconds.
    int m_rateNum = 25;
    int m_rateDen = 1;
};

} // namespace plat
