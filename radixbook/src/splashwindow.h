#pragma once

#include "app/form.h"

class QLabel;
class QTimer;

namespace plat {
class PictureBox;
}

// The splash: shown with the main window's first showing, it cross-fades into the main
// window, one step of opacity per tick, and hides itself when the main window is nearly
// opaque.
class TZastavka : public plat::Form
{
    Q_OBJECT
public:
    explicit TZastavka(QWidget* parent = nullptr);

    void FormShow();
    void Timer1Timer();

    quint8 AlphaBlendValue() const { return m_alpha; }
    void setAlphaBlendValue(quint8 value);

    // A Windows timer asked for 1 ms ticks at the system clock's pace of about 15.6 ms, so
    // the fade took close to four seconds; a Qt timer would keep the 1 ms and end the
    // splash in a quarter of a second. The tick keeps the pace the splash was seen at.
    static constexpr int TickMs = 16;

    plat::PictureBox* Image1;
    QLabel* Label1;
    QTimer* Timer1;

protected:
    void showEvent(QShowEvent* event) override;

private:
    quint8 m_alpha = 255;
};

extern TZastavka* Zastavka;
