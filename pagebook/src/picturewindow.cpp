#include "picturewindow.h"

#include "app/widgets.h"
#include "media/pictures.h"

#include <QDir>

TForm4* Form4 = nullptr;

TForm4::TForm4(QWidget* parent) : plat::Form(parent)
{
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(QStringLiteral("Form4"));
    resize(536, 341);

    Image1 = new plat::PictureBox(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 529, 337);
    Image1->setAccessibleName(QStringLiteral("Рисунок"));
}

void TForm4::FormCreate()
{
    Image1->setPicture(plat::loadPicture(QDir::current().filePath(QStringLiteral("run.bmp"))));
}
