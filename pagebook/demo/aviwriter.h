#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

namespace demo {

// Writes a silent Motion-JPEG video in an AVI file: one video stream, every frame a JPEG
// picture and a key frame, with the index players use to seek. GStreamer (and so the
// media player) plays it without any extra plugin.
class AviWriter
{
public:
    AviWriter(QSize frameSize, int framesPerSecond);

    // Adds a frame; a picture of another size is scaled to the frame size.
    void addFrame(const QImage& frame, int jpegQuality = 85);
    int frameCount() const { return int(m_frames.size()); }

    QByteArray bytes() const;
    // Throws plat::Error naming the full path when the file cannot be written.
    void save(const QString& path) const;

private:
    QSize m_size;
    int m_fps;
    QList<QByteArray> m_frames;
};

} // namespace demo
