#pragma once

#include "questionfile.h"

#include "app/form.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;

namespace plat {
class PictureBox;
}

// The practice test: questions from "wopros1.dll", each answered by typing; the typed
// text must equal the answer line of "otwet1.dll" exactly. Covers the screen and closes
// itself after the grade.
class TTest_P : public plat::Form
{
    Q_OBJECT
public:
    explicit TTest_P(QWidget* parent = nullptr);

    void FormCreate();
    void Button1Click();
    void Button2Click();
    bool FormClose() override;
    void FormActivate() override;
    void ResetTest();

    questions::TestRun Run;

    QPushButton* Button2;
    QLabel* Label1;
    QTextEdit* RichEdit1;
    plat::PictureBox* Image1;
    QLabel* Label2;
    QLineEdit* Edit1;
    QPushButton* Button1;
};

extern TTest_P* Test_P;
