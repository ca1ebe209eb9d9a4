/*
 * Collects pictures as JPEG data and lays them out as one AVI file in memory, which save then puts
 * on disk. Frames are encoded as they are added, so bytes describes just the frames held at that
 * moment. The headers stand before the pictures but need the frame count and the largest frame, so
 * the frames are measured first and the nested blocks are then built from the inside out.
 */
#include "aviwriter.h"

#include "app/error.h"

#include <QBuffer>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>

namespace demo {

namespace {

void put32(QByteArray& out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void put16(QByteArray& out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

// The size field counts the data alone, without the id, itself or the pad byte: 5 bytes of data
// are stored with size 5 and take 8 + 5 + 1 = 14 bytes.
QByteArray chunk(const char* id, const QByteArray& data)
{
    QByteArray out(id, 4);
    put32(out, quint32(data.size()));
    out += data;
    if (data.size() % 2) out += '\0'; // chunks are padded to an even length
    return out;
}

// The type word is part of the body, so the size written is 4 more than the data.
QByteArray list(const char* type, const QByteArray& data)
{
    QByteArray body(type, 4);
    body += data;
    return chunk("LIST", body);
}

} // namespace

AviWriter::AviWriter(QSize frameSize, int framesPerSecond) : m_size(frameSize), m_fps(framesPerSecond) {}

void AviWriter::addFrame(const QImage& frame, int jpegQuality)
{
    // scaled ignores the aspect ratio by default, so a picture of other proportions is stretched
    // to fill the frame.
    const QImage sized = frame.size() == m_size ? frame : frame.scaled(m_size);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    sized.convertToFormat(QImage::Format_RGB32).save(&buffer, "JPEG", jpegQuality);
    m_frames << jpeg;
}

QByteArray AviWriter::bytes() const
{
    const quint32 frames = quint32(m_frames.size());
    quint32 largest = 0;
    for (const QByteArray& frame : m_frames)
        largest = qMax(largest, quint32(frame.size()));

    QByteArray avih;
    // Integer division: 25 frames per second give 40000. The rate must not be zero.
    put32(avih, quint32(1000000 / m_fps)); // microseconds per frame
    put32(avih, largest * quint32(m_fps)); // max bytes per second
    put32(avih, 0);                        // padding granularity
    put32(avih, 0x10);                     // has an index
    put32(avih, frames);
    put32(avih, 0); // initial frames
    put32(avih, 1); // streams
    put32(avih, largest);
    put32(avih, quint32(m_size.width()));
    put32(avih, quint32(m_size.height()));
    for (int i = 0; i < 4; ++i)
        put32(avih, 0);

    QByteArray strh("vidsMJPG", 8);
    put32(strh, 0); // flags
    put16(strh, 0); // priority
    put16(strh, 0); // language
    put32(strh, 0); // initial frames
    put32(strh, 1); // scale: rate / scale = frames per second
    put32(strh, quint32(m_fps));
    put32(strh, 0); // start
    put32(strh, frames);
    put32(strh, largest);
    put32(strh, 0xFFFFFFFF); // quality: the codec's default
    put32(strh, 0);          // sample size: frames vary
    put16(strh, 0);
    put16(strh, 0);
    put16(strh, quint16(m_size.width()));
    put16(strh, quint16(m_size.height()));

    QByteArray strf; // BITMAPINFOHEADER
    put32(strf, 40);
    put32(strf, quint32(m_size.width()));
    put32(strf, quint32(m_size.height()));
    put16(strf, 1);
    put16(strf, 24);
    strf += QByteArray("MJPG", 4);
    put32(strf, quint32(m_size.width() * m_size.height() * 3));
    for (int i = 0; i < 4; ++i)
        put32(strf, 0);

    const QByteArray hdrl =
        list("hdrl", chunk("avih", avih) + list("strl", chunk("strh", strh) + chunk("strf", strf)));

    QByteArray movi;
    QByteArray idx1;
    for (const QByteArray& frame : m_frames) {
        // Offsets count from the "movi" word, as most writers do and readers expect.
        const quint32 offset = quint32(4 + movi.size());
        // The offset was taken before this append, so it points at the frame's own chunk: the
        // first is 4, and after a 101-byte frame, stored in 110 bytes, the next is 114.
        movi += chunk("00dc", frame);
        idx1 += QByteArray("00dc", 4);
        put32(idx1, 0x10); // key frame
        put32(idx1, offset);
        put32(idx1, quint32(frame.size()));
    }

    QByteArray riff("AVI ", 4);
    riff += hdrl + list("movi", movi) + chunk("idx1", idx1);
    return chunk("RIFF", riff);
}

void AviWriter::save(const QString& path) const
{
    const QString full = QFileInfo(path).absoluteFilePath();
    QSaveFile file(full);
    // QSaveFile replaces the target only on commit, so a failed write leaves an earlier file as it
    // was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes()) < 0 || !file.commit())
        throw plat::Error(
            QStringLiteral("Не удалось записать видеофайл %1: %2").arg(full, file.errorString()));
}

} // namespace demo
