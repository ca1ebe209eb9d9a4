/*
 * Builds the help window once, in its constructor, as a fixed-size column of picture, credit text
 * and a button that closes it.
 */
#include "helpwindow.h"

#include "pictures.h"

#include "app/guard.h"

#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

HelpWindow::HelpWindow(QWidget* parent) : plat::Form(parent)
{
    setObjectName(QStringLiteral("helpWindow"));
    setWindowTitle(QStringLiteral("Справка"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);

    // Centred and scaled to fit its 337 by 321 area, keeping its proportions.
    m_picture = new QLabel(this);
    m_picture->setAccessibleName(QStringLiteral("Рисунок: аптечная полка"));
    // The size is fixed before the pixmap is made because the scaling below reads it back; a
    // square picture ends up 321 by 321.
    m_picture->setFixedSize(337, 321);
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setAttribute(Qt::WA_TranslucentBackground);
    m_picture->setPixmap(QPixmap::fromImage(pictures::helpPicture())
                             .scaled(m_picture->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));

    m_credit = new QLabel(this);
    m_credit->setWordWrap(true);
    m_credit->setAlignment(Qt::AlignCenter);
    // The palette is changed in a copy and takes effect only when set back on the label.
    QPalette blue = m_credit->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    m_credit->setPalette(blue);
    m_credit->setText(QStringLiteral(
        "«Аптека» — реестр лекарств аптеки: названия на русском и латыни, группы, производители, "
        "даты изготовления и сроки годности.\nПрограмма подготовлена для компьютерного класса школы "
        "коллективом разработчиков учебных программ."));

    m_closeButton = new QPushButton(pictures::closeButton(), QStringLiteral("&Закрыть"), this);
    m_closeButton->setObjectName(QStringLiteral("closeButton"));
    connect(m_closeButton, &QPushButton::clicked, this, plat::guard([this] { close(); }));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_picture, 0, Qt::AlignHCenter);
    layout->addWidget(m_credit);
    layout->addStretch(1);
    auto* buttons = new QHBoxLayout;
    // Equal stretches on both sides keep the button in the middle.
    buttons->addStretch(1);
    buttons->addWidget(m_closeButton);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    // The hint is read after the layout is filled, so it counts every widget; a hint of 480 by 500
    // gives 509 by 500.
    setFixedSize(QSize(509, 441).expandedTo(sizeHint()));
}
