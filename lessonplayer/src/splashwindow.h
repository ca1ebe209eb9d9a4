#pragma once

#include "app/form.h"

class QLabel;
namespace plat {
class PictureBox;
}

// The splash window: the program's main window, shown first; a double click on its
// picture opens the sign-in.
class SplashWindow : public plat::Form
{
    Q_OBJECT
public:
    explicit SplashWindow(QWidget* parent = nullptr);

    // Leaves the splash for the sign-in.
    void finish();

Q_SIGNALS:
    void finished();

protected:
    bool onCloseRequested() override;

private:
    plat::PictureBox* m_picture;
    QLabel* m_credits;
};
