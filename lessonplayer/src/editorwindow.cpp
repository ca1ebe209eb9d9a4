#include "editorwindow.h"

#include "frametable.h"
#include "lessonwindow.h"

#include "app/guard.h"
#include "data/datasetmodel.h"
#include "data/dbgrid.h"
#include "data/dbnavigator.h"

#include <QPainter>

TForm2* Form2 = nullptr;

namespace {

// The grid's colours group the fields: branches red, geometry of each box in its own
// shade, file names of pictures and pages marked, so a teacher finds a field at a glance.
QVector<plat::GridColumn> frameColumns()
{
    const QColor grey(Qt::gray), red(Qt::red), aqua(Qt::cyan), yellow(Qt::yellow), lightYellow(0xff, 0xff, 0xe0),
        navy(0, 0, 0x80), black(Qt::black), white(Qt::white);
    QVector<plat::GridColumn> columns;
    for (const QString& field : frametable::gridFields()) {
        plat::GridColumn c;
        c.field = field;
        c.title = field;
        c.background = white;
        if (field == QLatin1String("N") || field == QLatin1String("Mid") || field == QLatin1String("Image2") ||
            field == QLatin1String("Form2") || field.startsWith(QLatin1String("Edit_")) || field == QLatin1String("Exe"))
            c.background = grey;
        else if (field == QLatin1String("N_werno") || field == QLatin1String("N_Noy"))
            c.background = red;
        else if (field.startsWith(QLatin1String("No_")) || field == QLatin1String("Wav") ||
                 field == QLatin1String("Typ_exe"))
            c.background = aqua;
        else if (field == QLatin1String("Image1") || field.startsWith(QLatin1String("Memo1_")))
            c.background = yellow;
        else if (field == QLatin1String("Kk")) {
            c.background = black;
            c.foreground = red;
        } else if (field.startsWith(QLatin1String("Memo2_")) || field.startsWith(QLatin1String("Html_")))
            c.background = lightYellow;
        else if (field == QLatin1String("Html")) {
            c.background = navy;
            c.foreground = red;
        }
        columns << c;
    }
    return columns;
}

QIcon editorIcon()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0xff, 0xf3, 0xb0));
    p.setPen(QPen(QColor(0x10, 0x2a, 0x5c), 2));
    p.drawRect(3, 5, 26, 22);
    p.drawLine(3, 12, 29, 12);
    p.drawLine(12, 5, 12, 27);
    p.setPen(QPen(Qt::red, 3));
    p.drawLine(16, 23, 27, 15);
    return QIcon(pixmap);
}

} // namespace

TForm2::TForm2(QWidget* parent) : plat::Form(parent)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Form2"));
    setWindowIcon(editorIcon());

    DBNavigator1 = new plat::DBNavigator(this);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    DBNavigator1->setGeometry(0, 0, 400, 18);
    DBNavigator1->setDataset(Form1->DataSource1);

    DBGrid2 = new plat::DBGrid(this);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->setAccessibleName(QStringLiteral("Номера кадров"));
    DBGrid2->setDataset(Form1->DataSource1);
    DBGrid2->setColumns({plat::GridColumn{QStringLiteral("N"), QStringLiteral("N"), 32}});
    DBGrid2->setGeometry(0, 24, 65, 200);

    DBGrid1 = new plat::DBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setAccessibleName(QStringLiteral("Кадры урока"));
    DBGrid1->setDataset(Form1->DataSource1);
    DBGrid1->setColumns(frameColumns());
    DBGrid1->setGeometry(72, 24, 454, 212);

    // The design size is too small for fifty columns on today's screens; it stays the
    // starting point, and the grids follow every resize.
    setGeometry(264, 152, 554, 282);
}

void TForm2::FormResize()
{
    const QSize outer = frameGeometry().size();
    DBGrid1->resize(outer.width() - 100, outer.height() - 70);
    DBGrid2->resize(DBGrid2->width(), outer.height() - 90);
}

void TForm2::resizeEvent(QResizeEvent* e)
{
    plat::Form::resizeEvent(e);
    plat::guarded([this] { FormResize(); });
}
