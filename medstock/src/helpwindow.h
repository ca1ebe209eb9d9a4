#pragma once

#include "app/form.h"

class QLabel;
class QPushButton;

// The help window "Справка": the program's picture and the author credit.
class TForm6 : public plat::Form
{
    Q_OBJECT
public:
    explicit TForm6(QWidget* parent = nullptr);

    QLabel* Image;
    QLabel* Label1;
    QPushButton* BitBtn;

    void BitBtnClick();
};

extern TForm6* Form6;
