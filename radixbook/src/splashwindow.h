#pragma once

#include "app/form.h"

class QLabel;
class QTimer;
class TextbookWindow;

namespace plat {
class PictureBox;
}

// The splash: shown with the textbook window's first showing, it cross-fades into the
// textbook window, one step of opacity per tick, and hides itself when the textbook
// window is nearly opaque.
class SplashWindow : public plat::Form
{
    Q_OBJECT
public:
    explicit SplashWindow(TextbookWindow& textbookWindow, QWidget* parent = nullptr);
    // A splash shown before the textbook window exists: it stays as it is until fadeInto().
    explicit SplashWindow(QWidget* parent = nullptr);

    void fadeInto(TextbookWindow& textbookWindow) { m_textbookWindow = &textbookWindow; }

    // One step of the cross-fade.
    void fadeStep();

    quint8 opacityLevel() const { return m_opacityLevel; }
    void setOpacityLevel(quint8 value);

    QTimer* fadeTimer() const { return m_fadeTimer; }

    // A Windows timer asked for 1 ms ticks at the system clock's pace of about 15.6 ms, so
    // the fade took close to four seconds; a Qt timer would keep the 1 ms and end the
    // splash in a quarter of a second. The tick keeps the pace the splash was seen at.
    static constexpr int TickMs = 16;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Shown again after a finished fade, the splash fades again.
    void resumeFade();

    TextbookWindow* m_textbookWindow = nullptr;
    quint8 m_opacityLevel = 255;

    plat::PictureBox* m_picture;
    QLabel* m_title;
    QTimer* m_fadeTimer;
};
