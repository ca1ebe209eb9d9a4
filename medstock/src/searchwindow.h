#pragma once

#include "app/form.h"

class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The search window "Поиск": finds a medicine by its Russian or Latin name and moves the
// main grid to it. Not modal: the main window stays usable while it is open, and what was
// typed stays for the next opening.
class TForm4 : public plat::Form
{
    Q_OBJECT
public:
    explicit TForm4(QWidget* parent = nullptr);

    QLineEdit* Edit1;
    QGroupBox* GroupBox1;
    QRadioButton* RadioButton1; // "Русское название"
    QRadioButton* RadioButton2; // "Латинское название"
    QPushButton* BitBtn1;

    void BitBtn1Click();

protected:
    void onActivated() override;
};

extern TForm4* Form4;
