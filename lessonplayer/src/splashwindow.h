#pragma once

#include "app/form.h"

class QLabel;
namespace plat {
class PictureBox;
}

// The splash window: the program's main window, shown first; a double click on its
// picture opens the sign-in.
class Tzastavka : public plat::Form
{
    Q_OBJECT
public:
    explicit Tzastavka(QWidget* parent = nullptr);

    void Image1DblClick();

    plat::PictureBox* Image1;
    QLabel* Label1;

protected:
    bool onCloseRequested() override;
};

extern Tzastavka* zastavka;
