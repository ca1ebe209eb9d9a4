/*
 * Stores a QImage as a fixed header followed by its raw rows, and reads it back.
 * drawPicturesInto() draws the pictures and saves them through saveBuiltInPicture();
 * builtInPicture() takes such bytes from a Qt resource and hands them to pictureFromPixels(),
 * which checks the header before using any pixel. Writer and reader share the Header layout, so
 * both must change together.
 */
#include "app/builtinpicture.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QResource>

#include <cstdio>
#include <cstring>

namespace plat {

namespace {

// Header: eight magic bytes, then width, height, QImage format and bytes per line as
// 32-bit numbers in the machine's order (the file is made and read on the same machine,
// by the same build).
constexpr char Magic[8] = {'C', 'W', 'P', 'I', 'X', 'E', 'L', 'S'};
struct Header
{
    char magic[8];
    quint32 width;
    quint32 height;
    quint32 format;
    quint32 bytesPerLine;
};
// 8 magic bytes and four 4-byte numbers make 24, so there is no padding in the struct, which is
// written and read back as raw bytes.
static_assert(sizeof(Header) == 24);

} // namespace

bool saveBuiltInPicture(const QImage& image, const QString& fileName, QString* error)
{
    // pictureFromPixels() accepts just these two 32-bit formats, so an image in another one is
    // converted first.
    const QImage pixels =
        image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32_Premultiplied
            ? image
            : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    Header header{};
    std::memcpy(header.magic, Magic, sizeof Magic);
    header.width = quint32(pixels.width());
    header.height = quint32(pixels.height());
    header.format = quint32(pixels.format());
    header.bytesPerLine = quint32(pixels.bytesPerLine());
    QFile file(fileName);
    const bool written =
        file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
        file.write(reinterpret_cast<const char*>(&header), sizeof header) == qint64(sizeof header) &&
        file.write(reinterpret_cast<const char*>(pixels.constBits()), pixels.sizeInBytes()) ==
            pixels.sizeInBytes();
    if (!written && error) *error = file.errorString();
    return written;
}

int drawPicturesInto(int argc, char* argv[], const QList<PictureToDraw>& pictures)
{
    // Pictures with text need the font system, which comes with a GUI application.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    for (const PictureToDraw& picture : pictures) {
        const QString file = folder.filePath(picture.fileName);
        QString error;
        if (!saveBuiltInPicture(picture.draw(), file, &error)) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(file), qPrintable(error));
            return 1;
        }
    }
    return 0;
}

QImage builtInPicture(const QString& resourcePath)
{
    const QResource resource(resourcePath);
    if (!resource.isValid() || resource.compressionAlgorithm() != QResource::NoCompression) return {};
    return pictureFromPixels(QByteArrayView(resource.data(), resource.size()));
}

QImage pictureFromPixels(QByteArrayView data)
{
    if (data.size() < qsizetype(sizeof(Header))) return {};
    Header header;
    // Copied out rather than cast, because data may start at an address not aligned for quint32.
    std::memcpy(&header, data.data(), sizeof header);
    const auto format = QImage::Format(header.format);
    // A 100 by 50 picture with 400 bytes per line needs exactly 24 + 20000 bytes; shorter or
    // longer data is refused. The limit of 32768 a side is tested before width * 4, which
    // therefore cannot overflow 32 bits.
    if (std::memcmp(header.magic, Magic, sizeof Magic) != 0 ||
        (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied) ||
        header.width == 0 || header.height == 0 || header.width > 1 << 15 || header.height > 1 << 15 ||
        header.bytesPerLine < header.width * 4 ||
        data.size() - qsizetype(sizeof header) != qsizetype(header.bytesPerLine) * header.height)
        return {};
    const auto* pixels = reinterpret_cast<const uchar*>(data.data()) + sizeof header;
    if (reinterpret_cast<quintptr>(pixels) % 4 == 0 && header.bytesPerLine % 4 == 0)
        return QImage(pixels, int(header.width), int(header.height), qsizetype(header.bytesPerLine), format);
    // The new image may have a different row length from the stored one, so rows are copied one by
    // one, width * 4 bytes each.
    QImage copy(int(header.width), int(header.height), format);
    for (int y = 0; y < copy.height(); ++y)
        std::memcpy(copy.scanLine(y), pixels + qsizetype(y) * header.bytesPerLine, size_t(header.width) * 4);
    return copy;
}

} // namespace plat
