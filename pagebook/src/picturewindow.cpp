/*
 * Builds a window around a single picture box, which the constructor leaves without a picture
 * until loadPicture is called.
 */
#include "picturewindow.h"

#include "app/widgets.h"
#include "media/pictures.h"

#include <QDir>

PictureWindow::PictureWindow(QWidget* parent) : plat::Form(parent)
{
    setObjectName(QStringLiteral("pictureWindow"));
    // The designed window was never given a caption of its own.
    setWindowTitle(QStringLiteral("Form4"));
    resize(536, 341);

    m_pictureBox = new plat::PictureBox(this);
    m_pictureBox->setObjectName(QStringLiteral("pictureBox"));
    m_pictureBox->setGeometry(0, 0, 529, 337);
    m_pictureBox->setAccessibleName(QStringLiteral("Рисунок"));
}

void PictureWindow::loadPicture()
{
    // The file is read before setPicture is called, so a throw leaves the box as it was.
    m_pictureBox->setPicture(plat::loadPicture(QDir::current().filePath(QStringLiteral("run.bmp"))));
}

const QImage& PictureWindow::picture() const
{
    return m_pictureBox->picture();
}
