/*
 * Shows the lesson's frame table in two grids over one dataset and marks the jumps and frames that
 * have problems. While the window is visible, changes in the dataset run checkJumps, which
 * rebuilds m_report; the grids' warning callbacks then look their row up in that report.
 * checkLesson takes the wider route: it copies the table into rows for lessoncheck and hands the
 * result to the check window, whose frameChosen signal comes back through goToFrame. The dataset
 * is held by reference, so it has to outlive this window.
 */
#include "frameeditorwindow.h"

#include "frametable.h"
#include "lessoncheck.h"
#include "lessoncheckwindow.h"

#include "app/guard.h"
#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "data/dbgrid.h"
#include "data/dbnavigator.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace {

namespace frame = frametable::field;

// The grid's colours group the fields: branches red, geometry of each box in its own
// shade, file names of pictures and pages marked, so a teacher finds a field at a glance.
QVector<plat::GridColumn> frameColumns()
{
    const QColor grey(Qt::gray), red(Qt::red), aqua(Qt::cyan), yellow(Qt::yellow),
        lightYellow(0xff, 0xff, 0xe0), navy(0, 0, 0x80), black(Qt::black), white(Qt::white);
    QVector<plat::GridColumn> columns;
    for (const QString& field : frametable::gridFields()) {
        auto is = [&](const char* name) { return field == QLatin1String(name); };
        // Unpacks the four names by position, so it accepts both Corners and Geometry; a struct
        // with another number of members would not compile here.
        auto in = [&](const auto& fields) {
            const auto& [first, second, third, fourth] = fields;
            return is(first) || is(second) || is(third) || is(fourth);
        };
        plat::GridColumn c;
        c.field = field;
        c.title = field;
        c.background = white;
        // The first matching branch decides. The streak jump is KeptArea.left, so it turns aqua
        // with that rectangle while the other two jumps turn red. Fields that match nothing, such
        // as the answer rectangle, keep the white set above.
        if (is(frame::Number) || is(frame::Music) || is(frame::SecondPicture) || is(frame::KeptForm) ||
            in(frametable::AnswerBox) || is(frame::Program))
            c.background = grey;
        else if (is(frame::RightJump) || is(frame::WrongJump))
            c.background = red;
        else if (in(frametable::KeptArea) || is(frame::Sound) || is(frame::ProgramKind))
            c.background = aqua;
        else if (is(frame::Picture) || in(frametable::TextBox))
            c.background = yellow;
        else if (is(frame::Scored)) {
            c.background = black;
            c.foreground = red;
        } else if (in(frametable::NoteBox) || in(frametable::PageBox))
            c.background = lightYellow;
        else if (is(frame::Page)) {
            c.background = navy;
            c.foreground = red;
        }
        columns << c;
    }
    return columns;
}

QString joined(const QStringList& parts)
{
    return parts.join(QStringLiteral("; "));
}

// Paints the icon in code: a pale table with a header line and a first column, crossed by a red
// stroke.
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

FrameEditorWindow::FrameEditorWindow(plat::Dataset& frames, QWidget* parent)
    : plat::Form(parent), m_frames(frames)
{
    setObjectName(QStringLiteral("frameEditorWindow"));
    setWindowTitle(QStringLiteral("Form2"));
    setWindowIcon(editorIcon());

    m_navigator = new plat::DBNavigator(this);
    m_navigator->setObjectName(QStringLiteral("navigator"));
    m_navigator->setGeometry(0, 0, 400, 18);
    m_navigator->setDataset(&m_frames);

    m_numberGrid = new plat::DBGrid(this);
    m_numberGrid->setObjectName(QStringLiteral("numberGrid"));
    m_numberGrid->setAccessibleName(QStringLiteral("Номера кадров"));
    m_numberGrid->setDataset(&m_frames);
    plat::GridColumn number{QString::fromLatin1(frame::Number), QStringLiteral("N"), 32};
    // The callback reads m_report at the moment it is called, so checkJumps can replace the report
    // without setting the columns again.
    number.warning = [this](int row) { return unreachable(row); };
    m_numberGrid->setColumns({number});
    m_numberGrid->setGeometry(0, 24, 65, 200);

    // Jumps that lead to no frame and frames no path reaches are marked where they stand.
    QVector<plat::GridColumn> columns = frameColumns();
    for (plat::GridColumn& c : columns) {
        if (c.field == QLatin1String(frame::Number)) c.warning = [this](int row) { return unreachable(row); };
        // The pointer jump is captured by value because the loop variable is gone by the time the
        // grid calls back.
        for (const char* jump : {lessonmap::RightJump, lessonmap::WrongJump, lessonmap::StreakJump}) {
            if (c.field == QLatin1String(jump))
                c.warning = [this, jump](int row) { return brokenJumps(row, jump); };
        }
    }
    m_frameGrid = new plat::DBGrid(this);
    m_frameGrid->setObjectName(QStringLiteral("frameGrid"));
    m_frameGrid->setAccessibleName(QStringLiteral("Кадры урока"));
    m_frameGrid->setDataset(&m_frames);
    m_frameGrid->setColumns(columns);
    m_frameGrid->setGeometry(72, 24, 454, 212);

    m_jumpSummary = new QLabel(this);
    m_jumpSummary->setObjectName(QStringLiteral("jumpSummary"));
    m_jumpSummary->setAccessibleName(QStringLiteral("Проверка переходов"));

    // The whole lesson, beyond its jumps: files, answers, frames that cannot end. Alt+П on
    // the button, F9 anywhere in the editor.
    m_checkButton = new QPushButton(QStringLiteral("&Проверить урок"), this);
    m_checkButton->setObjectName(QStringLiteral("checkLessonButton"));
    m_checkButton->setAccessibleName(QStringLiteral("Проверить урок"));
    m_checkButton->setToolTip(QStringLiteral("Проверить весь урок: переходы, файлы, ответы (F9)"));
    m_checkButton->setGeometry(406, 0, 130, 20);
    connect(m_checkButton, &QPushButton::clicked, this, plat::guard([this] { checkLesson(); }));
    auto* checkAction = new QAction(QStringLiteral("Проверить урок"), this);
    checkAction->setShortcut(QKeySequence(Qt::Key_F9));
    checkAction->setShortcutContext(Qt::WindowShortcut);
    connect(checkAction, &QAction::triggered, this, plat::guard([this] { checkLesson(); }));
    // A shortcut works only once its action belongs to a widget; adding it to the window itself
    // makes F9 work whichever child has the focus.
    addAction(checkAction);

    // Made once and kept: each checkLesson refills this same window and brings it up.
    m_checkWindow = new LessonCheckWindow(this);
    connect(m_checkWindow, &LessonCheckWindow::frameChosen, this,
            [this](int row, const QString& field) { plat::guarded([&] { goToFrame(row, field); }); });
    connect(m_checkWindow, &LessonCheckWindow::checkAgainRequested, this,
            plat::guard([this] { checkLesson(); }));

    // The three signals share one handler. Changes that come while the editor is hidden are
    // skipped, so the report may be stale until showEvent checks again.
    for (auto signal :
         {&plat::Dataset::rowsChanged, &plat::Dataset::valuesChanged, &plat::Dataset::currentChanged})
        connect(&m_frames, signal, this, [this] {
            // Only the teacher at the editor needs it; a student's moves cost nothing.
            if (isVisible()) checkJumps();
        });

    // The design size is too small for fifty columns on today's screens; it stays the
    // starting point, and the grids follow every resize.
    setGeometry(264, 152, 554, 282);
}

// Reads the whole table in row order, so index i in map, in m_report.broken and in
// m_report.unreachable means the same dataset row. The warning callbacks depend on that match.
// After the check it renews the summary label and repaints both grids.
void FrameEditorWindow::checkJumps()
{
    const plat::Dataset* frames = &m_frames;
    QVector<lessonmap::Frame> map;
    // A closed or unreadable table has nothing to check; the lesson window says why.
    try {
        const int count = frames->isOpen() ? frames->recordCount() : 0;
        map.reserve(count);
        for (int i = 0; i < count; ++i) {
            // The row being edited counts with what the teacher has typed so far.
            auto read = [&](const char* field) {
                const QString name = QString::fromLatin1(field);
                return i == frames->recNo() ? frames->value(name) : frames->valueAt(i, name);
            };
            // The values go in by position, so their order must follow the order in which
            // lessonmap::Frame takes them.
            lessonmap::Frame f{read(frame::Number), read(lessonmap::RightJump), read(lessonmap::WrongJump),
                               read(lessonmap::StreakJump), read(frame::Scored)};
            const QVariant second = read(frame::SecondPicture);
            // The marker EXIT in the second picture's field ends the lesson at this frame. The
            // comparison is exact: "exit" or a null value does not count.
            f.endsLesson = !second.isNull() && second.toString() == QLatin1String("EXIT");
            map << f;
        }
    } catch (const plat::Error&) {
        // Rows read before the failure are dropped, since in half a table a jump to an unread
        // frame would look like a jump to nowhere.
        map.clear();
    }
    // Runs for an empty map too, so that results of an earlier table do not linger in the report.
    m_report = lessonmap::check(map);

    QStringList broken, lost;
    for (int i = 0; i < map.size(); ++i) {
        // A frame without a number is named by its row counted from 1, so row 0 reads "строка 1".
        const QString frame = map.at(i).n.isNull() ? QStringLiteral("строка %1").arg(i + 1)
                                                   : QStringLiteral("кадр %1").arg(map.at(i).n.toString());
        // Jumps are counted one by one and frames once: an unreachable frame with two broken jumps
        // adds 2 to broken and 1 to lost.
        for (const lessonmap::BrokenJump& jump : m_report.broken.at(i))
            broken << frame + QStringLiteral(": ") + lessonmap::describe(jump);
        if (m_report.unreachable.at(i)) lost << frame;
    }
    if (broken.isEmpty() && lost.isEmpty()) {
        m_jumpSummary->setText(QStringLiteral("Переходы в порядке"));
        // The label outlives each check, so the tip and the orange background of an earlier result
        // have to be cleared here.
        m_jumpSummary->setToolTip({});
        m_jumpSummary->setStyleSheet({});
    } else {
        m_jumpSummary->setText(QStringLiteral("Переходов в никуда: %1, недостижимых кадров: %2")
                                   .arg(broken.size())
                                   .arg(lost.size()));
        QStringList tip;
        if (!broken.isEmpty()) tip << QStringLiteral("Переходы в никуда: ") + joined(broken);
        if (!lost.isEmpty())
            tip << QStringLiteral("Ни один путь от первого кадра не ведёт к: ") + joined(lost);
        m_jumpSummary->setToolTip(tip.join(u'\n'));
        m_jumpSummary->setStyleSheet(QStringLiteral("background-color: #ffa500; padding: 0 4px;"));
    }
    // The marks come from m_report and not from the model, so the model announces no change; the
    // cells are painted on the viewport, which is why that is what gets updated.
    m_frameGrid->viewport()->update();
    m_numberGrid->viewport()->update();
}

// Gives the warning for one jump cell, or an empty string for no mark. The grid may ask before the
// first check or about a row added since the last one, hence the range test. Field names are
// compared by their characters, not by pointer.
QString FrameEditorWindow::brokenJumps(int row, const char* field) const
{
    if (row < 0 || row >= m_report.broken.size()) return {};
    for (const lessonmap::BrokenJump& jump : m_report.broken.at(row)) {
        if (jump.field == QLatin1String(field))
            return QStringLiteral("Переход в никуда: ") + lessonmap::describe(jump);
    }
    return {};
}

QString FrameEditorWindow::unreachable(int row) const
{
    // The range tests must stand before at(), which may not be called with an index outside the
    // list.
    if (row < 0 || row >= m_report.unreachable.size() || !m_report.unreachable.at(row)) return {};
    return QStringLiteral("Ни один путь от первого кадра урока не ведёт к этому кадру");
}

// Collects every field of every row under frametable's names and has lessoncheck judge them
// against a folder. That is the folder of the database file when one is known, otherwise the
// current one. With a closed table the check still runs, on no rows.
void FrameEditorWindow::checkLesson()
{
    QVector<lessoncheck::FrameRow> rows;
    QString folder = QDir::currentPath();
    if (m_frames.isOpen()) {
        if (!m_frames.databaseFile().isEmpty()) folder = QFileInfo(m_frames.databaseFile()).absolutePath();
        // The stored names as frametable spells them, whatever letter case the table uses.
        const QStringList known = frametable::allFields();
        QList<QPair<QString, QString>> fields; // the table's name, frametable's name
        for (const QString& name : m_frames.fieldNames()) {
            // Starts from the table's own spelling, so an unknown column keeps its name. A column
            // stored as "n_WERNO" is read by that name but goes into the row as "N_werno".
            QString field = name;
            for (const QString& k : known) {
                if (k.compare(name, Qt::CaseInsensitive) == 0) field = k;
            }
            fields.append({name, field});
        }
        const int count = m_frames.recordCount();
        for (int i = 0; i < count; ++i) {
            lessoncheck::FrameRow row;
            // The row being edited counts with what the teacher has typed so far.
            for (const auto& [name, field] : fields)
                row.insert(field, i == m_frames.recNo() ? m_frames.value(name) : m_frames.valueAt(i, name));
            rows << row;
        }
    }
    m_checkWindow->showProblems(lessoncheck::check(rows, folder), rows.size());
    // Only a hidden window is placed, 40 right and 60 down from the editor; one already open stays
    // where the teacher put it.
    if (!m_checkWindow->isVisible()) m_checkWindow->move(x() + 40, y() + 60);
    m_checkWindow->showActive();
}

void FrameEditorWindow::goToFrame(int row, const QString& field)
{
    // The row comes from a report that may be older than the table, so a row no longer there is
    // ignored.
    if (!m_frames.isOpen() || row < 0 || row >= m_frames.recordCount()) return;
    m_frames.moveTo(row);
    showActive();
    // The grid's row is the dataset's current row already; the column is the field's, when
    // the grid shows it (the two texts are edited in the lesson window).
    const int column = int(frametable::gridFields().indexOf(field));
    const QModelIndex current = m_frameGrid->currentIndex();
    if (column >= 0 && current.isValid() && m_frameGrid->model())
        m_frameGrid->setCurrentIndex(m_frameGrid->model()->index(current.row(), column));
    m_frameGrid->setFocus();
}

void FrameEditorWindow::showForTeacher()
{
    move(50, y());
    showActive();
}

// Uses the outer size, window frame included. With no frame around it, the starting 554 by 282
// gives the frame grid 454 by 212, just as the constructor set it; the number grid keeps its width
// and becomes 192 high.
void FrameEditorWindow::fitGridsToWindow()
{
    const QSize outer = frameGeometry().size();
    m_frameGrid->resize(outer.width() - 100, outer.height() - 70);
    m_numberGrid->resize(m_numberGrid->width(), outer.height() - 90);
    // Under the grids, along the window's bottom edge.
    m_jumpSummary->setGeometry(0, height() - 20, width(), 18);
}

// Checks directly, because the dataset's signals were ignored while the window was hidden.
void FrameEditorWindow::showEvent(QShowEvent* e)
{
    plat::Form::showEvent(e);
    checkJumps();
}

void FrameEditorWindow::resizeEvent(QResizeEvent* e)
{
    plat::Form::resizeEvent(e);
    plat::guarded([this] { fitGridsToWindow(); });
}
