#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QSize>

// The look of the windows: the system colours the windows were designed with, and the
// pictures they show. The pictures are drawn here rather than read from the course folder,
// so a window never lacks its picture.
namespace look {

// The pale yellow of tool tips: main window and its bottom bar.
inline QColor infoBackground()
{
    return QColor(0xFF, 0xFF, 0xE1);
}
// Cream: the tests panel.
inline QColor cream()
{
    return QColor(0xFF, 0xFB, 0xF0);
}
// Light blue: the theory test.
inline QColor theoryBackground()
{
    return QColor(0xD8, 0xE4, 0xF8);
}
// "Money green": the practice test.
inline QColor practiceBackground()
{
    return QColor(0xC0, 0xDC, 0xC0);
}

// Decorations to the right of the question display.
QImage theoryPicture(QSize size);
QImage practicePicture(QSize size); // transparent background

// Glyphs of the two buttons of the main window.
QIcon checkYourselfIcon();
QIcon exitIcon();

} // namespace look
