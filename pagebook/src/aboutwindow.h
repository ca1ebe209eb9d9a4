#pragma once

#include "app/form.h"

class QLabel;
namespace plat {
class PictureBox;
}

// The about window: the book's picture, its title and the author's credit. It has no
// handlers; closing it hides it until "Об авторе" shows it again.
class TForm5 : public plat::Form
{
    Q_OBJECT
public:
    explicit TForm5(QWidget* parent = nullptr);

    plat::PictureBox* Image1;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QLabel* Label6;
    QLabel* Label7;
    QLabel* Label8;
    QLabel* Label9;
    QLabel* Label10;
};

extern TForm5* Form5;
