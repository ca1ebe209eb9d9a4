#include "helpwindow.h"

#include "pictures.h"

#include "app/guard.h"

#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

TForm6* Form6 = nullptr;

TForm6::TForm6(QWidget* parent) : plat::Form(parent)
{
    setObjectName(QStringLiteral("Form6"));
    setWindowTitle(QStringLiteral("Справка"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);

    // Centred and scaled to fit its 337 by 321 area, keeping its proportions.
    Image = new QLabel(this);
    Image->setAccessibleName(QStringLiteral("Рисунок: аптечная полка"));
    Image->setFixedSize(337, 321);
    Image->setAlignment(Qt::AlignCenter);
    Image->setAttribute(Qt::WA_TranslucentBackground);
    Image->setPixmap(QPixmap::fromImage(pictures::helpPicture())
                         .scaled(Image->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));

    Label1 = new QLabel(this);
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignCenter);
    QPalette blue = Label1->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    Label1->setPalette(blue);
    Label1->setText(QStringLiteral(
        "«Аптека» — реестр лекарств аптеки: названия на русском и латыни, группы, производители, "
        "даты изготовления и сроки годности.\nПрограмма подготовлена для компьютерного класса школы "
        "коллективом разработчиков учебных программ."));

    BitBtn = new QPushButton(pictures::closeButton(), QStringLiteral("&Закрыть"), this);
    BitBtn->setObjectName(QStringLiteral("BitBtn"));
    connect(BitBtn, &QPushButton::clicked, this, plat::guard([this] { BitBtnClick(); }));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Image, 0, Qt::AlignHCenter);
    layout->addWidget(Label1);
    layout->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    setFixedSize(QSize(509, 441).expandedTo(sizeHint()));
}

void TForm6::BitBtnClick()
{
    close();
}
