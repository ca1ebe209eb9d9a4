/*
 * Builds a fixed-size window with a picture on the left and lines of credits on the right, all
 * placed by pixel coordinates instead of a layout. The constructor does all the work: it sets the
 * window's colours, fills the picture box, then makes each line through one local helper that
 * shares the font and colour. The child widgets belong to the window and are deleted with it.
 */
#include "aboutwindow.h"

#include "designpictures.h"
#include "pagecatalogue.h"

#include "app/placement.h"
#include "app/widgets.h"

#include <QLabel>

AboutWindow::AboutWindow(QWidget* parent) : plat::Form(parent)
{
    setObjectName(QStringLiteral("aboutWindow"));
    setWindowTitle(QStringLiteral("Об авторе"));
    setWindowIcon(design::windowIcon(design::WindowIcon::About));
    setFixedSize(687, 347);
    setAutoFillBackground(true);
    QPalette sky = palette();
    sky.setColor(QPalette::Window, QColor(0xA6, 0xCA, 0xF0)); // the designed sky blue
    setPalette(sky);

    m_pictureBox = new plat::PictureBox(this);
    m_pictureBox->setObjectName(QStringLiteral("pictureBox"));
    // The picture ends at x = 265, which leaves a gap of 7 pixels before the leftmost labels at
    // 272.
    m_pictureBox->setGeometry(0, 0, 265, 345);
    m_pictureBox->setPicture(design::aboutPicture());
    m_pictureBox->setAccessibleName(QStringLiteral("Рисунок учебника"));

    QFont font;
    // Families are tried in order, so a system without the first still gets one of the later
    // faces.
    font.setFamilies({QStringLiteral("Monotype Corsiva"), QStringLiteral("URW Chancery L"),
                      QStringLiteral("Z003"), QStringLiteral("DejaVu Serif")});
    // The size is in pixels, like the coordinates below, whose rows start 24 to 40 pixels apart; a
    // size in points would change with the screen's resolution.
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
        // Measured after the font is set, so that the label is large enough for its text in that
        // face.
        l->adjustSize();
        return l;
    };
    m_headingLabel = label("headingLabel", QStringLiteral("Электронный учебник "), 336, 16, font);
    m_productLabel = label("productLabel", QString::fromUtf8(catalogue::ProductTitle), 272, 40, underlined);
    m_authorLabel = label("authorLabel", QStringLiteral("Автор: Ирина Светлова"), 272, 80, underlined);
    // Labels without a member are reached only through their object name.
    label("groupLabel", QStringLiteral("группа КМ-41"), 464, 112, font);
    m_supervisorsLabel =
        label("supervisorsLabel", QStringLiteral("Научные руководители:"), 272, 152, underlined);
    label("firstSupervisorLabel", QStringLiteral("доцент П. Н. Вересов,"), 272, 184, font);
    label("firstDepartmentLabel", QStringLiteral("кафедра метрологии"), 272, 216, font);
    label("secondSupervisorLabel", QStringLiteral("профессор Е. В. Ладова,"), 272, 248, font);
    label("secondDepartmentLabel", QStringLiteral("кафедра управления качеством"), 272, 280, font);
    label("placeAndYearLabel", QStringLiteral("Северогорск, 2024"), 384, 320, font);

    plat::placeCentredOnScreen(this);
}

const QImage& AboutWindow::picture() const
{
    return m_pictureBox->picture();
}
