#pragma once

#include <QImage>
#include <QString>

namespace plat {

// The one picture loader. The decoder follows the file's extension (.jpg/.jpeg JPEG,
// .bmp Windows bitmap, .png, .gif); a name whose extension no decoder claims cannot be
// loaded. Throws plat::Error naming the full path when the file is missing, has an
// unknown extension or cannot be decoded. Every picture goes through here, so decoding
// ahead of time can be added in one place without ever showing a picture older than
// the file on disk.
QImage loadPicture(const QString& path);

// The picture in a file's bytes, decoded as loadPicture decodes the file at path (the
// decoder its extension names); a null image when the bytes are no such picture. Safe
// on any thread.
QImage decodePicture(const QByteArray& bytes, const QString& path);
// The size of that picture from its header alone; invalid when the header says none.
QSize pictureSize(const QByteArray& bytes, const QString& path);

} // namespace plat
