#pragma once

#include "testwindow.h"

class QRadioButton;

// The theory test: questions from "wopros.dll", one letter A to E per answer, right
// letters from "otwet.dll", a grade after the last question. Covers the screen and
// closes itself after the grade.
class TTest_T : public TestWindow
{
    Q_OBJECT
public:
    explicit TTest_T(QWidget* parent = nullptr);

    void FormCreate();
    void Button1Click() override;
    void Button2Click() override;
    void ResetTest() override;

    // The letter of the selected radio button, or empty text when none is selected.
    QString selectedLetter() const;

    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;
    QRadioButton* RadioButton3;
    QRadioButton* RadioButton4;
    QRadioButton* RadioButton5;

private:
    QList<QWidget*> questionControls() const;
    QList<QRadioButton*> letters() const;
};

extern TTest_T* Test_T;
