#include "splashwindow.h"

#include "decorations.h"
#include "mainwindow.h"

#include "app/guard.h"
#include "app/placement.h"
#include "app/widgets.h"

#include <QLabel>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>

TZastavka* Zastavka = nullptr;

TZastavka::TZastavka(QWidget* parent) : plat::Form(parent)
{
    setObjectName(QStringLiteral("Zastavka"));
    setWindowTitle(QStringLiteral("Zastavka"));
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    setFixedSize(406, 247);
    plat::placeCentredOnScreen(this);

    Image1 = new plat::PictureBox(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAccessibleName(QStringLiteral("Заставка"));
    Image1->setStretch(true);
    Image1->setGeometry(rect());
    Image1->setPicture(look::splashPicture(size()));
    Image1->setCursor(Qt::WaitCursor);

    Label1 = new QLabel(QStringLiteral("Тестирование"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont f = font();
    f.setPixelSize(24);
    f.setBold(true);
    f.setItalic(true);
    Label1->setFont(f);
    Label1->setStyleSheet(QStringLiteral("color: #d00000; background: #c0c0c0; padding: 2px 10px;"));
    Label1->adjustSize();
    Label1->move((width() - Label1->width()) / 2, 16);

    setAlphaBlendValue(255);

    // Ticking from creation on: an error box during start-up runs the event loop, and the
    // fade goes on behind it.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(TickMs);
    connect(Timer1, &QTimer::timeout, this, plat::guard([this] { Timer1Timer(); }));
    Timer1->start();
}

void TZastavka::setAlphaBlendValue(quint8 value)
{
    m_alpha = value;
    setWindowOpacity(value / 255.0);
}

void TZastavka::showEvent(QShowEvent* event)
{
    plat::Form::showEvent(event);
    if (!event->spontaneous()) plat::guarded([this] { FormShow(); });
}

void TZastavka::FormShow()
{
    if (!Timer1->isActive()) Timer1->start();
}

void TZastavka::Timer1Timer()
{
    // Opacity is a byte: 255 + 1 wraps to 0 and 0 - 1 to 255, which is what happens when
    // the splash is shown again after a finished fade.
    Glavnaya->setAlphaBlendValue(quint8(Glavnaya->AlphaBlendValue() + 1));
    setAlphaBlendValue(quint8(AlphaBlendValue() - 1));
    if (Glavnaya->AlphaBlendValue() >= 240) {
        Timer1->stop();
        Glavnaya->setAlphaBlendValue(255);
        hide();
    }
}
