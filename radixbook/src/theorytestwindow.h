#pragma once

#include "questionfile.h"

#include "app/form.h"

class QLabel;
class QPushButton;
class QRadioButton;
class QTextEdit;

namespace plat {
class PictureBox;
}

// The theory test: questions from "wopros.dll", one letter A to E per answer, right
// letters from "otwet.dll", a grade after the last question. Covers the screen and
// closes itself after the grade.
class TTest_T : public plat::Form
{
    Q_OBJECT
public:
    explicit TTest_T(QWidget* parent = nullptr);

    void FormCreate();
    void Button1Click();
    void Button2Click();
    bool FormClose() override;
    void FormActivate() override;

    // The letter of the selected radio button, or empty text when none is selected.
    QString selectedLetter() const;

    questions::TestRun Run;

    QPushButton* Button2;
    QLabel* Label1;
    QTextEdit* RichEdit1;
    plat::PictureBox* Image1;
    QLabel* Label2;
    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;
    QRadioButton* RadioButton3;
    QRadioButton* RadioButton4;
    QRadioButton* RadioButton5;
    QPushButton* Button1;

private:
    QList<QWidget*> questionControls() const;
    QList<QRadioButton*> letters() const;
};

extern TTest_T* Test_T;
