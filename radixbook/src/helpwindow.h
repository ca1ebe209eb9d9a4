#pragma once

#include "app/form.h"

class QLabel;
class QPushButton;
class QTextEdit;
class QTimer;

// The help window: shows "Справка.txt", read once at start-up. While it is open it takes
// the focus back from any other window of the program within a tenth of a second, so it
// stands where it covers no button of the program's other windows, and it closes by
// itself («Закрыть», Esc): without a window manager nothing else could close it, and a
// window that keeps the focus over «Начать» would lock the student out of the test.
class TSpravka : public plat::Form
{
    Q_OBJECT
public:
    explicit TSpravka(QWidget* parent = nullptr);

    void FormCreate();
    void FormShow();
    void Timer1Timer();
    bool onCloseRequested() override;
    void onActivated() override;

    // A spot on the screen for the window that covers no button or input field of the
    // program's other visible windows: a corner of the work area if one is free, else the
    // first free spot from the top right, else the spot that covers the least of them.
    QPoint clearPosition() const;

    QLabel* Heading;
    QTextEdit* RichEdit1;
    QPushButton* CloseButton;
    QTimer* Timer1;

protected:
    void showEvent(QShowEvent* event) override;
};

extern TSpravka* Spravka;
