/*
 * Shows the lesson's frame table in two grids and checks where its jumps lead. The navigator and
 * both grids share Form1->DataSource1, so Form1 must exist before this window is built. While the
 * window is visible, a change in that dataset makes checkJumps read the whole table into lessonmap
 * frames and keep the result in m_report. The grids' warning callbacks look up their row in that
 * report, and the label at the bottom sums it up. Showing the window runs the same check, because
 * changes made while it was hidden were skipped.
 */
#include "editorwindow.h"

#include "frametable.h"
#include "lessonwindow.h"

#include "app/guard.h"
#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "data/dbgrid.h"
#include "data/dbnavigator.h"

#include <QLabel>
#include <QPainter>

// Starts null, and the constructor does not set it.
TForm2* Form2 = nullptr;

namespace {

// The grid's colours group the fields: branches red, geometry of each box in its own
// shade, file names of pictures and pages marked, so a teacher finds a field at a glance.
QVector<plat::GridColumn> frameColumns()
{
    const QColor grey(Qt::gray), red(Qt::red), aqua(Qt::cyan), yellow(Qt::yellow), lightYellow(0xff, 0xff, 0xe0),
        navy(0, 0, 0x80), black(Qt::black), white(Qt::white);
    QVector<plat::GridColumn> columns;
    // The columns keep the order of gridFields(), and the first matching branch below decides the
    // colour. The underscore in the prefixes matters: "Html_" takes the box fields but leaves
    // "Html" itself to its own branch.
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
            // A dark ground needs its own text colour; the light ones leave the foreground at its
            // default.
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

QString joined(const QStringList& parts) { return parts.join(QStringLiteral("; ")); }

QIcon editorIcon()
{
    QPixmap pixmap(32, 32);
    // A new QPixmap has undefined contents, so it is cleared before the small table is drawn on
    // it.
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

    // The child widgets get this window as parent, so Qt deletes them with it and the raw pointers
    // need no cleanup.
    DBNavigator1 = new plat::DBNavigator(this);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    DBNavigator1->setGeometry(0, 0, 400, 18);
    DBNavigator1->setDataset(Form1->DataSource1);

    DBGrid2 = new plat::DBGrid(this);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->setAccessibleName(QStringLiteral("Номера кадров"));
    DBGrid2->setDataset(Form1->DataSource1);
    plat::GridColumn number{QStringLiteral("N"), QStringLiteral("N"), 32};
    // The callback returns the warning text for a row, empty when there is nothing to mark. It
    // reads m_report at the time of the call, so it need not be set again after a new check.
    number.warning = [this](int row) { return unreachable(row); };
    DBGrid2->setColumns({number});
    DBGrid2->setGeometry(0, 24, 65, 200);

    // Jumps that lead to no frame and frames no path reaches are marked where they stand.
    QVector<plat::GridColumn> columns = frameColumns();
    // Taken by reference, since the callbacks must be in the list before setColumns receives it.
    for (plat::GridColumn& c : columns) {
        if (c.field == QLatin1String("N"))
            c.warning = [this](int row) { return unreachable(row); };
        // The lambda copies only the pointer, so the field name must be a constant that outlives
        // the grid.
        for (const char* jump : {lessonmap::RightJump, lessonmap::WrongJump, lessonmap::StreakJump}) {
            if (c.field == QLatin1String(jump))
                c.warning = [this, jump](int row) { return brokenJumps(row, jump); };
        }
    }
    DBGrid1 = new plat::DBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setAccessibleName(QStringLiteral("Кадры урока"));
    DBGrid1->setDataset(Form1->DataSource1);
    DBGrid1->setColumns(columns);
    DBGrid1->setGeometry(72, 24, 454, 212);

    JumpSummary = new QLabel(this);
    JumpSummary->setObjectName(QStringLiteral("JumpSummary"));
    JumpSummary->setAccessibleName(QStringLiteral("Проверка переходов"));
    // The braced list compiles only while the three signals share one member pointer type. With
    // this window as context, the connections end when it is destroyed.
    for (auto signal : {&plat::Dataset::rowsChanged, &plat::Dataset::valuesChanged, &plat::Dataset::currentChanged})
        connect(Form1->DataSource1, signal, this, [this] {
            // Only the teacher at the editor needs it; a student's moves cost nothing.
            if (isVisible()) checkJumps();
        });

    // The design size is too small for fifty columns on today's screens; it stays the
    // starting point, and the grids follow every resize.
    setGeometry(264, 152, 554, 282);
}

void TForm2::checkJumps()
{
    const plat::Dataset* frames = Form1->DataSource1;
    QVector<lessonmap::Frame> map;
    // A closed or unreadable table has nothing to check; the lesson window says why.
    try {
        // A closed table counts as zero rows, which gives an empty map and an empty report.
        const int count = frames->isOpen() ? frames->recordCount() : 0;
        map.reserve(count);
        for (int i = 0; i < count; ++i) {
            // The row being edited counts with what the teacher has typed so far.
            auto read = [&](const char* field) {
                const QString name = QString::fromLatin1(field);
                // The index i counts from zero, as recNo() does. Only value() is used for the
                // current row; valueAt() serves the others.
                return i == frames->recNo() ? frames->value(name) : frames->valueAt(i, name);
            };
            lessonmap::Frame f{read("N"), read(lessonmap::RightJump), read(lessonmap::WrongJump),
                               read(lessonmap::StreakJump), read("Kk")};
            const QVariant second = read("Image2");
            // Only the exact text "EXIT" ends the lesson; "exit" would count as an ordinary value.
            f.endsLesson = !second.isNull() && second.toString() == QLatin1String("EXIT");
            map << f;
        }
    } catch (const plat::Error&) {
        // Rows read before the failure are dropped too: in half a map, jumps to frames not yet
        // read would look broken.
        map.clear();
    }
    // The report holds one entry per frame in row order, which lets the loop below and the grid
    // callbacks index it by row.
    m_report = lessonmap::check(map);

    QStringList broken, lost;
    for (int i = 0; i < map.size(); ++i) {
        // A frame without a number is named by its position counted from one, so index 2 becomes
        // "строка 3".
        const QString frame = map.at(i).n.isNull() ? QStringLiteral("строка %1").arg(i + 1)
                                                   : QStringLiteral("кадр %1").arg(map.at(i).n.toString());
        // Counts jumps, not frames: a frame with two broken jumps adds two entries here, while an
        // unreachable frame adds one to the other list.
        for (const lessonmap::BrokenJump& jump : m_report.broken.at(i))
            broken << frame + QStringLiteral(": ") + lessonmap::describe(jump);
        if (m_report.unreachable.at(i)) lost << frame;
    }
    if (broken.isEmpty() && lost.isEmpty()) {
        JumpSummary->setText(QStringLiteral("Переходы в порядке"));
        // Tooltip and colour are cleared as well, or those of an earlier bad result would stay.
        JumpSummary->setToolTip({});
        JumpSummary->setStyleSheet({});
    } else {
        JumpSummary->setText(QStringLiteral("Переходов в никуда: %1, недостижимых кадров: %2")
                                 .arg(broken.size())
                                 .arg(lost.size()));
        QStringList tip;
        if (!broken.isEmpty()) tip << QStringLiteral("Переходы в никуда: ") + joined(broken);
        if (!lost.isEmpty())
            tip << QStringLiteral("Ни один путь от первого кадра не ведёт к: ") + joined(lost);
        JumpSummary->setToolTip(tip.join(u'\n'));
        JumpSummary->setStyleSheet(QStringLiteral("background-color: #ffa500; padding: 0 4px;"));
    }
    // A new m_report sends no signal of its own, so the grids are told to repaint and ask the
    // callbacks again.
    DBGrid1->viewport()->update();
    DBGrid2->viewport()->update();
}

QString TForm2::brokenJumps(int row, const char* field) const
{
    // The report is empty until the first check and can lag behind the table, so a row may lie
    // outside it.
    if (row < 0 || row >= m_report.broken.size()) return {};
    for (const lessonmap::BrokenJump& jump : m_report.broken.at(row)) {
        if (jump.field == QLatin1String(field))
            return QStringLiteral("Переход в никуда: ") + lessonmap::describe(jump);
    }
    return {};
}

QString TForm2::unreachable(int row) const
{
    if (row < 0 || row >= m_report.unreachable.size() || !m_report.unreachable.at(row)) return {};
    return QStringLiteral("Ни один путь от первого кадра урока не ведёт к этому кадру");
}

void TForm2::FormResize()
{
    // The grids are sized from the window with its frame, the label from the client area. An outer
    // size of 570 by 320 gives a main grid of 470 by 250 and a number grid 230 high.
    const QSize outer = frameGeometry().size();
    DBGrid1->resize(outer.width() - 100, outer.height() - 70);
    DBGrid2->resize(DBGrid2->width(), outer.height() - 90);
    // Under the grids, along the window's bottom edge.
    JumpSummary->setGeometry(0, height() - 20, width(), 18);
}

void TForm2::showEvent(QShowEvent* e)
{
    plat::Form::showEvent(e);
    // Called directly, because the dataset signals are ignored while the window is hidden and the
    // report may be out of date.
    checkJumps();
}

void TForm2::resizeEvent(QResizeEvent* e)
{
    plat::Form::resizeEvent(e);
    plat::guarded([this] { FormResize(); });
}
