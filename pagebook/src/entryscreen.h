#pragma once

#include "app/form.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// The entry screen, the application's main window: shown first, "Вход" leads to the
// catalogue window whatever was typed, and closing it ends the program.
class TForm3 : public plat::Form
{
    Q_OBJECT
public:
    explicit TForm3(QWidget* parent = nullptr);

    void BitBtn1Click();

    QToolButton* SpeedButton1;
    QLabel* Label1;
    QLabel* Label2;
    QLineEdit* Edit1;
    QPushButton* BitBtn1;

protected:
    bool onCloseRequested() override;
};

extern TForm3* Form3;
