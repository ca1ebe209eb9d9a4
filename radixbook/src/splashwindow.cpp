#include "splashwindow.h"

#include "decorations.h"
#include "textbookwindow.h"

#include "app/builtinpicture.h"
#include "app/guard.h"
#include "app/placement.h"
#include "app/widgets.h"

#include <QLabel>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>

SplashWindow::SplashWindow(TextbookWindow& textbookWindow, QWidget* parent) : SplashWindow(parent)
{
    fadeInto(textbookWindow);
}

SplashWindow::SplashWindow(QWidget* parent) : plat::Form(parent)
{
    setObjectName(QStringLiteral("splashWindow"));
    setWindowTitle(QStringLiteral("Zastavka"));
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    setFixedSize(406, 247);
    plat::placeCentredOnScreen(this);

    m_picture = new plat::PictureBox(this);
    m_picture->setObjectName(QStringLiteral("picture"));
    m_picture->setAccessibleName(QStringLiteral("Заставка"));
    m_picture->setStretch(true);
    m_picture->setGeometry(rect());
    m_picture->setPicture(plat::builtInPicture(QStringLiteral(":/pictures/splash.pixels")));
    m_picture->setCursor(Qt::WaitCursor);

    m_title = new QLabel(QStringLiteral("Тестирование"), this);
    m_title->setObjectName(QStringLiteral("title"));
    QFont f = font();
    f.setPixelSize(24);
    f.setBold(true);
    f.setItalic(true);
    m_title->setFont(f);
    // A palette and margins rather than a style sheet: the same look, without setting up a
    // style sheet engine before the first window can appear.
    QPalette palette = m_title->palette();
    palette.setColor(QPalette::WindowText, QColor(0xd0, 0x00, 0x00));
    palette.setColor(QPalette::Window, QColor(0xc0, 0xc0, 0xc0));
    m_title->setPalette(palette);
    m_title->setAutoFillBackground(true);
    m_title->setContentsMargins(10, 2, 10, 2);
    m_title->adjustSize();
    m_title->move((width() - m_title->width()) / 2, 16);

    setOpacityLevel(255);

    // Ticking from creation on: an error box during start-up runs the event loop, and the
    // fade goes on behind it.
    m_fadeTimer = new QTimer(this);
    m_fadeTimer->setObjectName(QStringLiteral("fadeTimer"));
    m_fadeTimer->setInterval(TickMs);
    connect(m_fadeTimer, &QTimer::timeout, this, plat::guard([this] { fadeStep(); }));
    m_fadeTimer->start();
}

void SplashWindow::setOpacityLevel(quint8 value)
{
    m_opacityLevel = value;
    setWindowOpacity(value / 255.0);
}

void SplashWindow::showEvent(QShowEvent* event)
{
    plat::Form::showEvent(event);
    if (!event->spontaneous()) plat::guarded([this] { resumeFade(); });
}

void SplashWindow::resumeFade()
{
    if (!m_fadeTimer->isActive()) m_fadeTimer->start();
}

void SplashWindow::fadeStep()
{
    // Opacity is a byte: 255 + 1 wraps to 0 and 0 - 1 to 255, which is what happens when
    // the splash is shown again after a finished fade.
    // Until there is a window to fade into, the splash stays as it is.
    if (!m_textbookWindow) return;
    m_textbookWindow->setOpacityLevel(quint8(m_textbookWindow->opacityLevel() + 1));
    setOpacityLevel(quint8(opacityLevel() - 1));
    if (m_textbookWindow->opacityLevel() >= 240) {
        m_fadeTimer->stop();
        m_textbookWindow->setOpacityLevel(255);
        hide();
    }
}
