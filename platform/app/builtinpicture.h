#pragma once

#include <QByteArrayView>
#include <QImage>
#include <QList>
#include <QString>

#include <functional>

namespace plat {

// Pictures a program draws itself and that never change, such as a splash screen, are
// drawn once when the program is built and built into it as plain pixels (see
// courseware_add_drawn_pictures in the build). Showing one then costs no drawing, no
// decoding and no copy: the image reads the program's own read-only data.

// Writes image as a built-in picture file. Returns false, with the reason in error, when
// the file cannot be written.
bool saveBuiltInPicture(const QImage& image, const QString& fileName, QString* error = nullptr);

// The whole of a build's picture tool (see courseware_add_drawn_pictures): run as
// `TOOL FOLDER`, it draws each picture and writes it into FOLDER under its name. Returns the
// tool's exit status; what went wrong is written to standard error.
struct PictureToDraw
{
    QString fileName;
    std::function<QImage()> draw;
};
int drawPicturesInto(int argc, char* argv[], const QList<PictureToDraw>& pictures);

// The built-in picture at resourcePath (":/pictures/splash.pixels"); a null image if there
// is none or it is damaged.
QImage builtInPicture(const QString& resourcePath);

// The picture in data as saveBuiltInPicture wrote it, or a null image if data is not one.
// The image reads data in place when its rows are aligned as images need, so data must
// outlive it; otherwise the image has a copy.
QImage pictureFromPixels(QByteArrayView data);

} // namespace plat
