#include "splashwindow.h"

#include "app/application.h"
#include "app/builtinpicture.h"
#include "app/guard.h"
#include "app/placement.h"
#include "app/widgets.h"

#include <QLabel>

SplashWindow::SplashWindow(QWidget* parent) : plat::Form(parent)
{
    setObjectName(QStringLiteral("splashWindow"));
    setWindowTitle(QStringLiteral("zastavka"));
    setWindowFlag(Qt::FramelessWindowHint);
    setFixedSize(802, 566);

    m_picture = new plat::PictureBox(this);
    m_picture->setObjectName(QStringLiteral("picture"));
    m_picture->setAccessibleName(QStringLiteral("Заставка"));
    m_picture->setGeometry(0, 0, 802, 566);
    m_picture->setStretch(true);
    m_picture->setPicture(plat::builtInPicture(QStringLiteral(":/pictures/splash.pixels")));

    m_credits = new QLabel(this);
    m_credits->setObjectName(QStringLiteral("credits"));
    QFont f;
    f.setPixelSize(13);
    f.setBold(true);
    m_credits->setFont(f);
    // A palette rather than a style sheet, and a place rather than a measured size: the
    // label shows the same, and the window appears without setting up a style sheet engine
    // or measuring text first. Clicks go through to the picture, whose double click starts.
    QPalette palette = m_credits->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    m_credits->setPalette(palette);
    m_credits->setText(QStringLiteral("Разработка: творческая группа учителей информатики, 2026"));
    m_credits->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_credits->setGeometry(144, 472, width() - 144, 24);
    m_credits->setAttribute(Qt::WA_TransparentForMouseEvents);

    plat::placeCentredOnScreen(this);

    connect(m_picture, &plat::PictureBox::doubleClicked, this, plat::guard([this] { finish(); }));
}

void SplashWindow::finish()
{
    Q_EMIT finished();
    hide();
}

bool SplashWindow::onCloseRequested()
{
    // The splash is the main window: closing it before the sign-in ends the run.
    plat::endProgram();
    return true;
}
