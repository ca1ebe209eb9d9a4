#include "aboutwindow.h"

#include "designpictures.h"
#include "pagecatalogue.h"
#include "app/placement.h"

#include "app/widgets.h"

#include <QLabel>

TForm5* Form5 = nullptr;

TForm5::TForm5(QWidget* parent) : plat::Form(parent)
{
    setObjectName(QStringLiteral("Form5"));
    setWindowTitle(QStringLiteral("Об авторе"));
    setWindowIcon(design::windowIcon(design::WindowIcon::About));
    setFixedSize(687, 347);
    setAutoFillBackground(true);
    QPalette sky = palette();
    sky.setColor(QPalette::Window, QColor(0xA6, 0xCA, 0xF0)); // the designed sky blue
    setPalette(sky);

    Image1 = new plat::PictureBox(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 265, 345);
    Image1->setPicture(design::aboutPicture());
    Image1->setAccessibleName(QStringLiteral("Рисунок учебника"));

    QFont font;
    font.setFamilies({QStringLiteral("Monotype Corsiva"), QStringLiteral("URW Chancery L"),
                      QStringLiteral("Z003"), QStringLiteral("DejaVu Serif")});
    font.setPixelSize(21);
    font.setBold(true);
    font.setItalic(true);
    QFont underlined = font;
    underlined.setUnderline(true);

    // The credits are the demo book's own, for a made-up author and supervisors.
    auto label = [&](const char* name, const QString& text, int x, int y, const QFont& face) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        l->setFont(face);
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, QColor(0x00, 0x66, 0xCC)); // the hot-track blue
        l->setPalette(p);
        l->move(x, y);
        l->adjustSize();
        return l;
    };
    Label1 = label("Label1", QStringLiteral("Электронный учебник "), 336, 16, font);
    Label2 = label("Label2", QString::fromUtf8(catalogue::ProductTitle), 272, 40, underlined);
    Label3 = label("Label3", QStringLiteral("Автор: Ирина Светлова"), 272, 80, underlined);
    Label4 = label("Label4", QStringLiteral("группа КМ-41"), 464, 112, font);
    Label5 = label("Label5", QStringLiteral("Научные руководители:"), 272, 152, underlined);
    Label6 = label("Label6", QStringLiteral("доцент П. Н. Вересов,"), 272, 184, font);
    Label7 = label("Label7", QStringLiteral("кафедра метрологии"), 272, 216, font);
    Label8 = label("Label8", QStringLiteral("профессор Е. В. Ладова,"), 272, 248, font);
    Label9 = label("Label9", QStringLiteral("кафедра управления качеством"), 272, 280, font);
    Label10 = label("Label10", QStringLiteral("Северогорск, 2024"), 384, 320, font);

    plat::placeCentredOnScreen(this);
}
