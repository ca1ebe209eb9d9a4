#pragma once

#include "app/form.h"

class QLabel;
class QTextEdit;
class QTimer;

// The help window: shows "Справка.txt", read once at start-up. While it is open it takes
// the focus back from any other window of the program within a tenth of a second.
class TSpravka : public plat::Form
{
    Q_OBJECT
public:
    explicit TSpravka(QWidget* parent = nullptr);

    void FormCreate();
    void FormShow();
    void Timer1Timer();
    bool FormClose() override;
    void FormActivate() override;

    QLabel* Heading;
    QTextEdit* RichEdit1;
    QTimer* Timer1;

protected:
    void showEvent(QShowEvent* event) override;
};

extern TSpravka* Spravka;
