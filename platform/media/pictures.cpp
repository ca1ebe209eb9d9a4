#include "media/pictures.h"

#include "app/error.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>

namespace plat {

namespace {

// The decoder is chosen by the extension alone: a course names its pictures, and a
// file whose contents are not what its name says is an error in the course, better
// reported than guessed around.
QByteArray formatForExtension(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")) return "jpeg";
    if (suffix == QLatin1String("bmp") || suffix == QLatin1String("png") || suffix == QLatin1String("gif"))
        return suffix.toLatin1();
    return {};
}

} // namespace

QImage loadPicture(const QString& path)
{
    const QString full = QFileInfo(path).absoluteFilePath();
    const QByteArray format = formatForExtension(full);
    if (format.isEmpty()) throw Error(QStringLiteral("Неизвестный формат рисунка: %1").arg(full));
    const QFileInfo info(full);
    if (!info.isFile()) throw Error(QStringLiteral("Не найден файл рисунка: %1").arg(full));

    QImageReader reader(full, format);
    reader.setDecideFormatFromContent(false);
    reader.setAutoDetectImageFormat(false);
    QImage image = reader.read();
    if (image.isNull())
        throw Error(QStringLiteral("Не удалось прочитать рисунок: %1 (%2)").arg(full, reader.errorString()));
    return image;
}

namespace {

// A reader over a file's bytes, with the decoder of its extension, set up as loadPicture
// sets up its own.
struct BytesReader
{
    BytesReader(const QByteArray& bytes, const QString& path)
        : format(formatForExtension(path)), reader(&buffer, format)
    {
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        reader.setDecideFormatFromContent(false);
        reader.setAutoDetectImageFormat(false);
    }

    QByteArray format;
    QBuffer buffer;
    QImageReader reader;
};

} // namespace

QImage decodePicture(const QByteArray& bytes, const QString& path)
{
    BytesReader r(bytes, path);
    return r.format.isEmpty() ? QImage() : r.reader.read();
}

QSize pictureSize(const QByteArray& bytes, const QString& path)
{
    BytesReader r(bytes, path);
    return r.format.isEmpty() ? QSize() : r.reader.size();
}

} // namespace plat
