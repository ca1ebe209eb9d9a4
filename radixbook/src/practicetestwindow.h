#pragma once

#include "testwindow.h"

class QLineEdit;

// The practice test: questions from "wopros1.dll", each answered by typing; the typed
// text must equal the answer line of "otwet1.dll" exactly. Covers the screen and closes
// itself after the grade.
class TTest_P : public TestWindow
{
    Q_OBJECT
public:
    explicit TTest_P(QWidget* parent = nullptr);

    void FormCreate();
    void Button1Click() override;
    void Button2Click() override;
    void ResetTest() override;

    QLineEdit* Edit1;
};

extern TTest_P* Test_P;
