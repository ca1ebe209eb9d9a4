/*
 * Shows the student register in a grid and, below it, the logged answers of the student on the
 * current row, and exports both as CSV. The grid, the navigator and the path view share one
 * dataset, so moving its current row makes showCurrentPath() read that student's answers again
 * through the register's connection. While the window is visible a timer repeats that read after
 * refreshing the register. Both exports go through saveTable(), which stores a pending edit,
 * builds the whole table in memory, and only then asks for a file name and writes. The SQL reads
 * of the path and of the exports run through readRows(), which turns a refused query into
 * plat::Error.
 */
#include "journalwindow.h"

#include "csvtable.h"
#include "registerstore.h"

#include "app/error.h"
#include "app/guard.h"
#include "app/messages.h"
#include "app/savedialog.h"
#include "data/connection.h"
#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "data/dbgrid.h"
#include "data/dbnavigator.h"

#include <QAction>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

namespace student = registerstore::field;
namespace path = registerstore::pathfield;

// A column name cannot be a bound parameter in SQL, so it goes into the statement text and is
// quoted here first.
QString column(const char* name)
{
    return plat::quoted(QString::fromLatin1(name));
}

// A stored number as the files show it; blank stays blank.
QString numberText(const QVariant& value)
{
    // A null QVariant converts to 0.0, so without this test a missing rating would read as a real
    // zero.
    return value.isNull() ? QString() : csvtable::number(value.toDouble());
}

// The moment as the clock of the PC showed it, in the Russian way; a text that is no
// ISO 8601 time is shown as stored.
QString shownTime(const QString& stored)
{
    const QDateTime at = QDateTime::fromString(stored, Qt::ISODate);
    return at.isValid() ? at.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")) : stored;
}

// Only a stored 1 counts as right: 0, 2 and null (which converts to 0) all give "нет".
// showCurrentPath() compares against that exact word to colour the cell, so change the two
// together.
QString rightText(const QVariant& value)
{
    return value.toLongLong() == 1 ? QStringLiteral("да") : QStringLiteral("нет");
}

// Runs a read of the register and hands each row over; throws plat::Error naming the
// register and the table when the store refuses.
template <typename Row>
void readRows(plat::Connection& store, const QString& sql, qint64 bound, bool bind, const char* table,
              Row row)
{
    plat::Query query = store.query(sql);
    // With bind false the statement has no ?1 and bound is ignored, as in the two export queries.
    if (query.ok() && bind) query.bindInt64(1, bound);
    while (query.ok() && query.next())
        row(query);
    // The loop ends in the same way after the last row and after a failure, so the two are told
    // apart only here. Rows may already have been handed over by then; the callers collect them in
    // a local list, which the exception discards.
    if (!query.ok() || query.failed())
        throw plat::Error(QStringLiteral("Не удалось прочитать таблицу %1 журнала учащихся (%2): %3")
                              .arg(QString::fromLatin1(table), store.location(), store.reason()));
}

} // namespace

// Keeps a reference to the register, which therefore has to outlive the window. The timer is only
// set up here; showEvent() starts it.
JournalWindow::JournalWindow(plat::Dataset& studentRegister, QWidget* parent)
    : plat::Form(parent), m_register(studentRegister)
{
    setObjectName(QStringLiteral("journalWindow"));
    setWindowFlags(Qt::Tool | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QString(24, QLatin1Char(' ')) + QStringLiteral("Просмотр  журнала и рейтинга"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);

    auto* menuBar = new QMenuBar(this);
    menuBar->setObjectName(QStringLiteral("menuBar"));
    // Keeps the menu inside this window on platforms that would otherwise move it to a global menu
    // bar.
    menuBar->setNativeMenuBar(false);
    QMenu* fileMenu = menuBar->addMenu(QStringLiteral("&Файл"));
    m_saveJournal = fileMenu->addAction(QStringLiteral("Сохранить &журнал в CSV…"));
    m_saveJournal->setObjectName(QStringLiteral("saveJournalAction"));
    m_saveJournal->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    m_savePaths = fileMenu->addAction(QStringLiteral("Сохранить &пути учащихся в CSV…"));
    m_savePaths->setObjectName(QStringLiteral("savePathsAction"));
    m_savePaths->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    for (QAction* action : {m_saveJournal, m_savePaths})
        action->setShortcutContext(Qt::WindowShortcut);
    // Saving can throw plat::Error, and an exception must not travel through Qt's signal delivery,
    // hence the guard around both slots.
    connect(m_saveJournal, &QAction::triggered, this, plat::guard([this] { saveJournal(); }));
    connect(m_savePaths, &QAction::triggered, this, plat::guard([this] { savePaths(); }));
    layout->setMenuBar(menuBar);

    m_grid = new plat::DBGrid(this);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setAccessibleName(QStringLiteral("Журнал учащихся"));
    m_grid->setDataset(&studentRegister);
    plat::GridColumn number{QString::fromLatin1(student::Number), QStringLiteral("N"), 25};
    plat::GridColumn name{QString::fromLatin1(student::Name), QStringLiteral("ФИО"), 229};
    plat::GridColumn group{QString::fromLatin1(student::Class), QStringLiteral("Группа"), 63};
    plat::GridColumn rating{QString::fromLatin1(student::Rating), QStringLiteral("Рейтинг"), 48, true};
    plat::GridColumn page{QString::fromLatin1(student::Page), QStringLiteral("Страница"), 56, true};
    plat::GridColumn codeWord{QString::fromLatin1(student::CodeWord), QStringLiteral("Шифр"), -1, true};
    // Code words are kept as hashes; the journal shows a fixed mask, nothing of the word.
    codeWord.mask = QStringLiteral("******");
    m_grid->setColumns({number, name, group, rating, page, codeWord});
    layout->addWidget(m_grid, 3);

    m_navigator = new plat::DBNavigator(this);
    m_navigator->setObjectName(QStringLiteral("navigator"));
    m_navigator->setDataset(&studentRegister);
    layout->addWidget(m_navigator);

    // The four columns are fixed in order: the labels, the lists built in showCurrentPath() and
    // its cell loop rely on the same positions, with column 3 holding right or wrong.
    m_pathGrid = new QTableWidget(0, 4, this);
    m_pathGrid->setObjectName(QStringLiteral("pathGrid"));
    m_pathGrid->setAccessibleName(QStringLiteral("Путь учащегося"));
    m_pathGrid->setHorizontalHeaderLabels(
        {QStringLiteral("Время"), QStringLiteral("Кадр"), QStringLiteral("Ответ"), QStringLiteral("Верно")});
    m_pathGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pathGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Tab then leaves the table for the next control instead of walking from cell to cell.
    m_pathGrid->setTabKeyNavigation(false);
    m_pathGrid->verticalHeader()->hide();
    m_pathGrid->verticalHeader()->setDefaultSectionSize(m_pathGrid->fontMetrics().height() + 6);
    m_pathGrid->setColumnWidth(0, 140);
    m_pathGrid->setColumnWidth(1, 50);
    m_pathGrid->setColumnWidth(3, 50);
    m_pathGrid->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    m_pathHeading = new QLabel(QStringLiteral("&Путь учащегося"), this);
    m_pathHeading->setObjectName(QStringLiteral("pathHeading"));
    // The & in the heading works as a keyboard shortcut only with a buddy: it moves the focus to
    // the path table.
    m_pathHeading->setBuddy(m_pathGrid);
    layout->addWidget(m_pathHeading);
    layout->addWidget(m_pathGrid, 2);
    resize(560, 480);
    setMinimumSize(529, 250);

    // The path follows the chosen student.
    connect(&studentRegister, &plat::Dataset::currentChanged, this, [this] {
        // A hidden window runs no query when the row changes; showEvent() reads the path once it
        // is shown again.
        if (isVisible()) plat::guarded([this] { showCurrentPath(); });
    });

    // Results other PCs of the class store appear while the journal is open. A store that
    // cannot be read just now leaves the rows as last read; the next look tries again.
    m_follow = new QTimer(this);
    m_follow->setInterval(FollowIntervalMs);
    connect(m_follow, &QTimer::timeout, this, [this, &studentRegister] {
        if (!studentRegister.isOpen()) return;
        try {
            // The refresh comes first, so the path is read for the row that is current afterwards.
            // The path is read even if the register had no change, because its answers come from a
            // separate table.
            studentRegister.refreshIfChanged();
            showCurrentPath();
        } catch (const plat::Error&) {
        }
    });
}

void JournalWindow::showCurrentPath()
{
    // A row being edited or added keeps the path shown until it is stored or dropped.
    if (m_register.isOpen() && m_register.state() != plat::Dataset::State::Browse) return;
    // -1 stands for "no student" and leads to the branch below that empties the view.
    qint64 row = -1;
    QString name;
    if (m_register.isOpen() && !m_register.isEmpty()) {
        row = m_register.rowId();
        name = m_register.asString(student::Name);
    }
    plat::Connection* store = m_register.isOpen() ? m_register.connection() : nullptr;
    if (row < 0 || !store) {
        m_pathGrid->setRowCount(0);
        m_pathHeading->setText(QStringLiteral("&Путь учащегося"));
        // Forgetting the shown student makes the next successful read fill the table, even if it
        // is the same student with the same number of answers.
        m_shownStudent = -1;
        return;
    }
    QList<QStringList> answers;
    try {
        readRows(*store,
                 QStringLiteral("SELECT %1, %2, %3, %4 FROM reg_path WHERE %5 = ?1 ORDER BY rowid")
                     .arg(column(path::AnsweredAt), column(path::Frame), column(path::Answer),
                          column(path::Right), column(path::Student)),
                 row, true, registerstore::PathTableName, [&](plat::Query& q) {
                     // Same order as the SELECT list and the table's headings.
                     answers.append({shownTime(q.value(0).toString()),
                                     q.value(1).isNull() ? QString() : q.value(1).toString(),
                                     q.value(2).toString(), rightText(q.value(3))});
                 });
    } catch (const plat::Error& e) {
        // A failed read is reported in the heading and goes no further, so stale answers are not
        // left standing under the message.
        m_pathGrid->setRowCount(0);
        m_pathHeading->setText(QStringLiteral("Путь учащегося не прочитан: ") + e.message());
        m_pathHeading->setWordWrap(true);
        m_shownStudent = -1;
        return;
    }
    // Set before the early return below, so a changed name shows even when the path itself is
    // unchanged.
    m_pathHeading->setText(QStringLiteral("&Путь учащегося: %1 (ответов: %2)").arg(name).arg(answers.size()));
    // The follow timer reads again every few seconds: the grid is filled only when the path
    // grew or another student was chosen, so its scroll and selection stay put.
    if (row == m_shownStudent && answers.size() == m_shownAnswers) return;
    // If student 7 is shown with 12 answers, a read that finds 12 again has returned above; one
    // that finds 13 gets here and rebuilds all the rows.
    m_shownStudent = row;
    m_shownAnswers = int(answers.size());
    m_pathGrid->setRowCount(int(answers.size()));
    for (int r = 0; r < answers.size(); ++r) {
        for (int c = 0; c < 4; ++c) {
            auto* item = new QTableWidgetItem(answers[r][c]);
            if (c == 3 && answers[r][c] == QLatin1String("нет")) item->setForeground(QColor(0xd0, 0, 0));
            // The table takes ownership of the item and deletes the one it replaces.
            m_pathGrid->setItem(r, c, item);
        }
    }
    // Answers are listed oldest first, so the latest is at the bottom.
    m_pathGrid->scrollToBottom();
}

// Reads with its own query rather than by stepping through the dataset, so the current row in the
// grid stays where it is. Throws plat::Error if the register is closed or the read fails.
QList<QStringList> JournalWindow::journalTable() const
{
    plat::Connection* store = m_register.isOpen() ? m_register.connection() : nullptr;
    if (!store) throw plat::Error(QStringLiteral("Журнал учащихся не открыт: сохранять нечего."));
    QList<QStringList> rows{{QStringLiteral("N"), QStringLiteral("ФИО"), QStringLiteral("Группа"),
                             QStringLiteral("Рейтинг"), QStringLiteral("Страница"),
                             QStringLiteral("Оценка")}};
    // The journal's own order: by name (index fio1), then as the students came.
    readRows(*store,
             QStringLiteral("SELECT %1, %2, %3, %4, %5, %6 FROM reg ORDER BY %2 %7, rowid")
                 .arg(column(student::Number), column(student::Name), column(student::Class),
                      column(student::Rating), column(student::Page), column(student::Grade),
                      store->nullsOrder(false)),
             0, false, registerstore::TableName, [&](plat::Query& q) {
                 // Values are taken by position, so the title row, the SELECT list and this line
                 // must change together.
                 rows.append({numberText(q.value(0)), q.value(1).toString(), q.value(2).toString(),
                              numberText(q.value(3)), numberText(q.value(4)), numberText(q.value(5))});
             });
    return rows;
}

// The inner join yields one line per answer: a student without answers does not appear, nor does
// an answer whose student row is gone. Sorting by r.rowid after the name keeps the answers of two
// namesakes apart.
QList<QStringList> JournalWindow::pathsTable() const
{
    plat::Connection* store = m_register.isOpen() ? m_register.connection() : nullptr;
    if (!store) throw plat::Error(QStringLiteral("Журнал учащихся не открыт: сохранять нечего."));
    QList<QStringList> rows{{QStringLiteral("N"), QStringLiteral("ФИО"), QStringLiteral("Группа"),
                             QStringLiteral("Кадр"), QStringLiteral("Ответ"), QStringLiteral("Верно"),
                             QStringLiteral("Время")}};
    readRows(*store,
             QStringLiteral("SELECT r.%1, r.%2, r.%3, p.%4, p.%5, p.%6, p.%7 FROM reg_path p "
                            "JOIN reg r ON r.rowid = p.%8 ORDER BY r.%2 %9, r.rowid, p.rowid")
                 .arg(column(student::Number), column(student::Name), column(student::Class),
                      column(path::Frame), column(path::Answer), column(path::Right),
                      column(path::AnsweredAt), column(path::Student), store->nullsOrder(false)),
             0, false, registerstore::PathTableName, [&](plat::Query& q) {
                 // The time is written as stored, unlike in the window, where shownTime()
                 // reformats it.
                 rows.append({numberText(q.value(0)), q.value(1).toString(), q.value(2).toString(),
                              q.value(3).isNull() ? QString() : q.value(3).toString(), q.value(4).toString(),
                              rightText(q.value(5)), q.value(6).toString()});
             });
    return rows;
}

QString JournalWindow::suggestedPath(const QString& kind)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The location may be empty or name a folder that does not exist. The empty case needs its own
    // test, since QDir takes an empty path as the current directory, which does exist.
    if (folder.isEmpty() || !QDir(folder).exists()) folder = QDir::homePath();
    return QDir(folder).filePath(
        QStringLiteral("%1-%2.csv").arg(kind, QDate::currentDate().toString(Qt::ISODate)));
}

void JournalWindow::saveJournal()
{
    saveTable(QStringLiteral("Сохранить журнал"), QStringLiteral("журнал"), false);
}

void JournalWindow::savePaths()
{
    saveTable(QStringLiteral("Сохранить пути учащихся"), QStringLiteral("пути"), true);
}

// The flag paths picks the table; kind only goes into the suggested file name.
void JournalWindow::saveTable(const QString& caption, const QString& kind, bool paths)
{
    // A row being edited in the grid is stored first, so the file holds what is shown.
    if (m_register.isOpen() && m_register.state() != plat::Dataset::State::Browse) m_register.post();
    // Read before the dialog opens, so a closed register or a failed read stops the save before a
    // name is asked for. Results stored while the dialog is open are not in the file.
    const QList<QStringList> rows = paths ? pathsTable() : journalTable();
    const QString chosen = plat::askSaveFileName(
        this, caption, suggestedPath(kind), QStringLiteral("Таблицы CSV (*.csv)"), QStringLiteral("csv"));
    // Without a chosen name nothing is written and no message appears.
    if (chosen.isEmpty()) return;
    csvtable::write(chosen, rows);
    plat::MessageRequest box;
    box.caption = caption;
    // The title row is not counted: 25 students make 26 rows and the message says 25. The path is
    // filled in last, so a %1 in a file name is left alone.
    box.text =
        QStringLiteral("Сохранено строк: %1\n%2").arg(rows.size() - 1).arg(QDir::toNativeSeparators(chosen));
    plat::showMessage(this, box);
}

void JournalWindow::showEvent(QShowEvent* event)
{
    m_follow->start();
    // Needed because row changes were ignored while the window was hidden, and the first timer
    // tick comes only after a full interval.
    plat::guarded([this] { showCurrentPath(); });
    plat::Form::showEvent(event);
}

void JournalWindow::hideEvent(QHideEvent* event)
{
    // Stops the polling of the store while nobody can see the journal.
    m_follow->stop();
    plat::Form::hideEvent(event);
}
