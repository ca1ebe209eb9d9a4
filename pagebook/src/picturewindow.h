#pragma once

#include "app/form.h"

#include <QImage>

namespace plat {
class PictureBox;
}

// The picture window: holds the picture "run.bmp", loaded when the window is created.
// No command of the program shows it.
class PictureWindow : public plat::Form
{
    Q_OBJECT
public:
    explicit PictureWindow(QWidget* parent = nullptr);

    // Loads "run.bmp" from the current directory; throws plat::Error naming the full path
    // when it is missing or cannot be read, and the picture stays empty.
    void loadPicture();
    const QImage& picture() const;

private:
    plat::PictureBox* m_pictureBox;
};
