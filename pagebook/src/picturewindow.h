#pragma once

#include "app/form.h"

namespace plat {
class PictureBox;
}

// The picture window: holds the picture "run.bmp", loaded when the window is created.
// No command of the program shows it.
class TForm4 : public plat::Form
{
    Q_OBJECT
public:
    explicit TForm4(QWidget* parent = nullptr);

    // Loads "run.bmp" from the current directory; throws plat::Error naming the full path
    // when it is missing or cannot be read, and the picture stays empty.
    void FormCreate();

    plat::PictureBox* Image1;
};

extern TForm4* Form4;
