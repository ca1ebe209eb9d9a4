// The pharmacy register with a million medicines: how long each thing a pharmacist does
// takes in the real windows, from the person's event (a click on a column title, a menu
// command, a key, a choice in a list) to the grid repainted, next to one warm sqlite3 shell
// session asking the same questions of the same file: the count of rows shown when it
// changes, the place of the current row when the order or the view changes around it, and
// the screen of rows from it (with the group's and maker's names), after the write or the
// search the command makes. The shell's process start is not counted: it is started once,
// fed through its standard input with `.timer on`, and each question is asked once before
// it is timed, right after the program's round.
//
// bench_medstock              builds the register in a temporary folder, then measures
// bench_medstock --in D       the same over D/vuviza.mdb, built when missing, then kept
// bench_medstock --build D    only builds D/vuviza.mdb (run as a child, so the measured
//                             process's peak memory is the program's own)
// bench_medstock --demo-peak D  runs the program over the demo folder D through every
//                             window and prints its peak memory in kilobytes
//
// Run it on an X display (./bench.sh starts xvfb-run): repainting then includes putting
// the picture on the screen, and the start-up is timed from the process start.
//
// Then the same commands over the register's tables on a PostgreSQL server: a throwaway
// server of its own (scripts/pg-test-cluster.sh), the tables made by the set-up script's
// SQL, a million medicines copied in, the program led there by server.conf, beside one
// warm psql session (`\timing on`) asking the same questions of the same server.
// --no-server leaves that part out; --server CONNINFO measures only that part, over a
// server already loaded by an earlier run (its medicines kept).

#include "demoregister.h"
#include "filterwindow.h"
#include "findbar.h"
#include "helpwindow.h"
#include "medicinedata.h"
#include "medicinedialog.h"
#include "medicinelistwindow.h"
#include "medicinestore.h"
#include "program.h"
#include "searchwindow.h"
#include "windowstart.h"

#include "app/application.h"
#include "app/error.h"
#include "app/form.h"
#include "app/messages.h"
#include "app/placement.h"
#include "data/connection.h"
#include "data/dataset.h"
#include "data/dbgrid.h"
#include "data/dblookupcombo.h"
#include "data/dbwidgets.h"
#include "data/sqliteconnection.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <sqlite3.h>
#include <sys/resource.h>

namespace {

constexpr int Medicines = 1000000;
constexpr int Rounds = 5;
constexpr double MillisecondsBound = 100;
constexpr double ShellRatioBound = 2;
constexpr double StartUpBound = 1.3; // times a bare Qt window's start-up
constexpr double DemoPeakBoundMb = 120;
constexpr double LargePeakBoundMb = 200;

QTextStream out(stdout);

// The register's last medicine is given a name with letters no other holds, so that the
// find box is timed for a text only one name holds, and that one at the far end.
const QString LastMedicineRenamed =
    QStringLiteral("UPDATE lekarstva SET nazvanie = 'Экстракт юкки' WHERE id = (SELECT max(id) FROM lekarstva)");

using Command = MedicineListWindow::Command;

int buildRegister(const QString& folder)
{
    const QString path = QDir(folder).filePath(medstore::FileName);
    sqlite3* db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK) return 1;
    // A scratch file: no journal while it is filled, indexes made once at the end.
    sqlite3_exec(db, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; PRAGMA cache_size = -65536",
                 nullptr, nullptr, nullptr);
    QStringList indexes;
    for (const QString& statement : medstore::schemaStatements()) {
        // The find index too is made once, filled from every row.
        if (statement.startsWith(QLatin1String("CREATE INDEX")) || statement.contains(medstore::FindIndex))
            indexes << statement;
        else
            sqlite3_exec(db, statement.toUtf8().constData(), nullptr, nullptr, nullptr);
    }
    demoregister::fillRegister(db, Medicines, 1);
    sqlite3_exec(db, LastMedicineRenamed.toUtf8().constData(), nullptr, nullptr, nullptr);
    for (const QString& statement : indexes)
        sqlite3_exec(db, statement.toUtf8().constData(), nullptr, nullptr, nullptr);
    sqlite3_exec(db, medstore::FindIndexRebuild.toUtf8().constData(), nullptr, nullptr, nullptr);
    sqlite3_exec(db, "ANALYZE; PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return 0;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

// ---- the shells ----

// One shell session for the whole run, as a person would keep it open: each question is
// one input line, and the shell's own timer says how long the line ran. The timer counts
// whole milliseconds (sqlite3), so a short question is put on its line several times and
// the time divided.
class ShellSession
{
public:
    // program with arguments, its timer switched on by timerOn, the lines of its timer by
    // their start, the time in the word after it (seconds or milliseconds), and a command
    // that prints a text.
    struct Kind
    {
        QString program;
        QStringList arguments;
        QByteArray timerOn;
        QByteArray timerLine;
        double toMilliseconds;
        QString print;
        QByteArray quit;
    };
    explicit ShellSession(Kind kind) : m_kind(std::move(kind))
    {
        m_shell.start(m_kind.program, m_kind.arguments);
        m_ok = m_shell.waitForStarted(10000);
        if (m_ok) m_shell.write(m_kind.timerOn + '\n');
    }
    ~ShellSession()
    {
        m_shell.write(m_kind.quit + '\n');
        m_shell.closeWriteChannel();
        if (!m_shell.waitForFinished(10000)) m_shell.kill();
    }
    bool ok() const { return m_ok; }
    QString name() const { return m_kind.program; }

    // Milliseconds for one run of sql (statements on one line): asked once to warm the
    // session, then timed a few times, the median; -1 when the shell refused it.
    double time(const QString& sql)
    {
        const double first = run(sql, 1);
        if (first < 0) return -1;
        // Lines of at least about 30 ms, so the timer's milliseconds are fine enough.
        const int repeats = std::clamp(int(std::ceil(30.0 / std::max(first, 0.5))), 1, 50);
        QList<double> times;
        for (int i = 0; i < 3; ++i) {
            const double t = run(sql, repeats);
            if (t < 0) return -1;
            times << t;
        }
        return median(times);
    }

private:
    double run(QString sql, int repeats)
    {
        sql.replace(QLatin1Char('\n'), QLatin1Char(' '));
        if (!sql.trimmed().endsWith(QLatin1Char(';'))) sql += QLatin1Char(';');
        QString line;
        for (int i = 0; i < repeats; ++i)
            line += sql;
        m_shell.write((line + QStringLiteral("\n%1 @@end@@\n").arg(m_kind.print)).toUtf8());
        // psql times each statement of the line, sqlite3 the whole line.
        double total = 0;
        bool timed = false;
        for (;;) {
            if (!m_shell.canReadLine() && !m_shell.waitForReadyRead(60000)) return -1;
            while (m_shell.canReadLine()) {
                const QByteArray text = m_shell.readLine().trimmed();
                if (text == "@@end@@") {
                    const QByteArray errors = m_shell.readAllStandardError();
                    if (!errors.isEmpty()) {
                        out << "bench_medstock: " << m_kind.program << " refused: " << sql << "\n  "
                            << QString::fromUtf8(errors) << Qt::endl;
                        return -1;
                    }
                    return timed ? total * m_kind.toMilliseconds / repeats : -1;
                }
                if (text.startsWith(m_kind.timerLine)) {
                    total += text.mid(m_kind.timerLine.size()).trimmed().split(' ').value(0).toDouble();
                    timed = true;
                }
            }
        }
    }

    Kind m_kind;
    QProcess m_shell;
    bool m_ok = false;
};

ShellSession::Kind sqliteShell(const QString& database)
{
    return {QStringLiteral("sqlite3"), {database}, ".timer on", "Run Time: real", 1000,
            QStringLiteral(".print"),  ".quit"};
}

ShellSession::Kind psqlShell(const QString& connectionString)
{
    // Quiet, unaligned rows without headers: the rows are read past, the timer lines kept.
    return {QStringLiteral("psql"),
            {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-A"), QStringLiteral("-t"),
             QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=0"), connectionString},
            "\\timing on",
            "Time:",
            1,
            QStringLiteral("\\echo"),
            "\\q"};
}

QString sqlText(const QVariant& v)
{
    if (v.isNull()) return QStringLiteral("NULL");
    if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int) return v.toString();
    QString s = v.toString();
    s.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

// A connection of the benchmark's own, to prepare the shell's questions, and whether the
// questions are a server's: there blank values are asked to come first, as the program
// orders them and the server's indexes keep them.
std::unique_ptr<plat::Connection> probe;
bool onServer = false;

QVariant probeValue(const QString& sql)
{
    plat::Query q = probe->query(sql);
    return q.ok() && q.next() ? q.storedValue(0) : QVariant();
}

qint64 probeCount(const QString& sql)
{
    return probeValue(sql).toLongLong();
}

QString probeText(const QString& sql)
{
    return probeValue(sql).toString();
}

// An ascending order term as the program asks for it.
QString ascending(const QString& column)
{
    return onServer ? column + QStringLiteral(" NULLS FIRST") : column;
}

// What the grid shows, as the shell would ask for it: the filter, the column the rows are
// ordered by (the names by their alphabetical keys) and the current row.
struct View
{
    QString filter; // "gruppa = 5", or empty
    QString column; // empty: the table's own order
    QVariant value; // the current row's value in column
    qint64 id = -1;
};

View viewOf(plat::Dataset* t)
{
    View view;
    if (t->filtersBelow())
        view.filter = QStringLiteral("%1 < %2").arg(t->filterField(), sqlText(t->filterValue()));
    else if (t->isFiltered())
        view.filter =
            QStringLiteral("%1 = %2").arg(t->filterField(), plat::Dataset::keyText(t->filterValue()));
    const QString sort = t->sort();
    view.column = sort == medstore::medicine::Name        ? medstore::NameKey
                  : sort == medstore::medicine::LatinName ? medstore::LatinNameKey
                                                          : sort;
    view.id = t->rowId();
    if (!view.column.isEmpty() && view.id >= 0)
        view.value = QVariant(probeText(
            QStringLiteral("SELECT %1 FROM lekarstva WHERE id = %2").arg(view.column).arg(view.id)));
    return view;
}

QString where(const View& view, const QString& condition)
{
    QStringList terms;
    if (!view.filter.isEmpty()) terms << view.filter;
    if (!condition.isEmpty()) terms << condition;
    return terms.isEmpty() ? QString() : QStringLiteral(" WHERE ") + terms.join(QLatin1String(" AND "));
}

QString countOf(const View& view)
{
    return QStringLiteral("SELECT count(*) FROM lekarstva%1;").arg(where(view, {}));
}

// The screen of rows from the current row on, with the names the grid shows for the keys.
QString screenOf(const View& view)
{
    QString from;
    QString order;
    if (view.column.isEmpty()) {
        from = QStringLiteral("l.id >= %1").arg(view.id);
        order = QStringLiteral("l.id");
    } else {
        from = QStringLiteral("(l.%1, l.id) >= (%2, %3)").arg(view.column, sqlText(view.value)).arg(view.id);
        order = ascending(QStringLiteral("l.") + view.column) + QStringLiteral(", l.id");
    }
    QString filter = view.filter;
    if (!filter.isEmpty()) filter.prepend(QStringLiteral("l."));
    return QStringLiteral(
               "SELECT l.*, g.gruppa, p.proizvoditel FROM lekarstva l LEFT JOIN gruppa g ON g.id = "
               "l.gruppa LEFT JOIN proizvoditel p ON p.id = l.proizvoditel WHERE %1%2 ORDER BY %3 "
               "LIMIT 40;")
        .arg(filter.isEmpty() ? QString() : filter + QStringLiteral(" AND "), from, order);
}

// The place of the current row: the count of the rows before it, or of those after it when
// they are fewer (as the program counts).
QString placeOf(const View& view)
{
    auto side = [&](const char* op) {
        if (view.column.isEmpty())
            return QStringLiteral("(SELECT count(*) FROM lekarstva%1)")
                .arg(where(view, QStringLiteral("id %1 %2").arg(QLatin1String(op)).arg(view.id)));
        const QString v = sqlText(view.value);
        return QStringLiteral("(SELECT count(*) FROM lekarstva%1) + (SELECT count(*) FROM lekarstva%2)")
            .arg(where(view, QStringLiteral("%1 %2 %3").arg(view.column, QLatin1String(op), v)),
                 where(view, QStringLiteral("%1 = %2 AND id %3 %4")
                                 .arg(view.column, v, QLatin1String(op))
                                 .arg(view.id)));
    };
    const QString before = side("<");
    const QString after = side(">");
    if (probeCount(QStringLiteral("SELECT ") + after) >= probeCount(QStringLiteral("SELECT ") + before))
        return QStringLiteral("SELECT %1;").arg(before);
    // The count of the rows shown is known by then: the status bar says it.
    return QStringLiteral("SELECT %1 - %2 - 1;")
        .arg(probeCount(QStringLiteral("SELECT count(*) FROM lekarstva") + where(view, {})))
        .arg(after);
}

// ---- the program ----

// Counts the grid's paintings, so a figure includes exactly one.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// The events the command posted are handled, and the grid has painted its rows once, as
// the person sees them.
void showGrid(const MedicineListWindow& list)
{
    PaintCounter counter;
    QWidget* viewport = list.grid()->viewport();
    viewport->installEventFilter(&counter);
    QCoreApplication::processEvents();
    if (counter.paints == 0) viewport->repaint();
    viewport->removeEventFilter(&counter);
}

// Milliseconds from the person's event to the grid repainted.
double untilShown(const MedicineListWindow& list, const std::function<void()>& event)
{
    QElapsedTimer timer;
    timer.start();
    event();
    showGrid(list);
    return timer.nsecsElapsed() / 1e6;
}

// What the display still has to deliver after a command (windows closed, exposed) is
// handled before the next command is timed.
void settle()
{
    QTest::qWait(60);
}

void clickColumnTitle(const MedicineListWindow& list, int column)
{
    QHeaderView* titles = list.grid()->horizontalHeader();
    const QPoint centre(titles->sectionViewportPosition(column) + titles->sectionSize(column) / 2,
                        titles->height() / 2);
    QTest::mouseClick(titles->viewport(), Qt::LeftButton, {}, centre);
}

struct Figure
{
    QString name;
    QList<double> ours;
    QStringList sql; // the shell's question in each round
    QList<double> shell;
    // Held to the time alone: the figure includes a wait of the program's own making (the
    // find box's pause after a key), which the shell's question has no part in.
    bool timeAlone = false;
};

// Milliseconds from a key typed in the find box to the list of medicines found painted,
// the pause after the key included.
double untilListed(FindBar* bar, const std::function<void()>& event)
{
    QSignalSpy shown(bar, &FindBar::resultsShown);
    QElapsedTimer timer;
    timer.start();
    event();
    if (shown.isEmpty() && !shown.wait(30000))
        out << "bench_medstock: no list for «" << bar->edit()->text() << "» in 30 s" << Qt::endl;
    bar->results()->viewport()->repaint();
    return timer.nsecsElapsed() / 1e6;
}

void installHooks(int* boxes)
{
    plat::setMessageHook([boxes](const plat::MessageRequest& r) {
        if (boxes) ++*boxes;
        return r.buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
    });
    plat::setModalHook([](plat::Form* form) { form->show(); });
    plat::setEndProgramHook([] {});
}

// The program over the demo folder, through every window and command once: its peak memory.
int demoPeak(const QString& folder)
{
    QDir::setCurrent(folder);
    installHooks(nullptr);
    {
        PharmacyProgram program;
        program.start();
        MedicineListWindow& list = program.medicineList();
        showGrid(list);
        for (int column : {0, 1, 3, 4})
            clickColumnTitle(list, column);
        list.action(Command::OpenFilter)->trigger();
        program.filterWindow().groupChoice()->chooseEntry(3);
        list.action(Command::OpenFilter)->trigger();
        program.filterWindow().makerChoice()->chooseEntry(5);
        list.action(Command::ShowAll)->trigger();
        list.action(Command::Search)->trigger();
        program.searchWindow().searchFor(program.data().medicines()->valueAt(700, "nazvanie").toString(),
                                         false);
        list.action(Command::AddMedicine)->trigger();
        program.medicineDialog().nameEdit()->insert(QStringLiteral("Новое лекарство"));
        program.medicineDialog().save();
        list.action(Command::EditMedicine)->trigger();
        program.medicineDialog().latinNameEdit()->insert(QStringLiteral("Remedium"));
        program.medicineDialog().save();
        list.action(Command::DeleteMedicine)->trigger();
        list.action(Command::Help)->trigger();
        settle();
        program.helpWindow().close();
        settle();
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    out << usage.ru_maxrss << Qt::endl;
    return 0;
}

// The peak memory of the program over a freshly made demo folder, in megabytes; -1 when it
// could not be measured.
double demoPeakMb(const QDir& bin, const QString& folder)
{
    QProcess demo;
    demo.setStandardOutputFile(QProcess::nullDevice());
    demo.start(bin.filePath(QStringLiteral("medstock-demo")), {folder});
    if (!demo.waitForFinished(120000) || demo.exitCode() != 0) return -1;
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--demo-peak"), folder});
    if (!child.waitForFinished(120000) || child.exitCode() != 0) return -1;
    bool ok = false;
    const double kb =
        QString::fromUtf8(child.readAllStandardOutput()).trimmed().split('\n').constLast().toDouble(&ok);
    return ok ? kb / 1024 : -1;
}

// Each command of the pharmacist in the real windows over the register the current folder
// leads to, rounds times, and after each round the shell's same questions.
QList<Figure> measureCommands(ShellSession& shell, int* boxesShown, int rounds)
{
    int& boxes = *boxesShown;
    QList<Figure> figures;
    auto figure = [&](const QString& name) -> Figure& {
        for (Figure& f : figures)
            if (f.name == name) return f;
        figures.append({name, {}, {}, {}});
        return figures.last();
    };

    for (int round = 0; round < rounds; ++round) {
        auto program = std::make_unique<PharmacyProgram>();
        program->start();
        MedicineListWindow& list = program->medicineList();
        MedicineData& data = program->data();
        MedicineDialog& dialog = program->medicineDialog();
        SearchWindow& searchWindow = program->searchWindow();
        FilterWindow& filterWindow = program->filterWindow();
        plat::Dataset* t = data.medicines();
        settle();

        // Opening, from closed tables to the first rows on screen.
        for (plat::Dataset* table : {data.medicines(), data.groups(), data.makers()})
            table->close();
        settle();
        Figure& open = figure(QStringLiteral("open the register, first rows shown"));
        open.ours << untilShown(list, [&] { data.openRegister(); });
        open.sql << countOf(viewOf(t)) + screenOf(viewOf(t)) +
                        QStringLiteral("SELECT id, gruppa FROM gruppa ORDER BY gruppa;"
                                       "SELECT id, proizvoditel FROM proizvoditel ORDER BY proizvoditel;");
        t->moveTo(Medicines / 3 + round * 1000);
        settle();

        // A click on a column's title sorts by it.
        const std::pair<QString, int> sorts[] = {
            {QStringLiteral("sort by name"), 0},
            {QStringLiteral("sort by Latin name"), 1},
            {QStringLiteral("sort by date made"), 3},
            {QStringLiteral("sort by expiry"), 4},
        };
        for (const auto& [name, column] : sorts) {
            Figure& f = figure(name);
            f.ours << untilShown(list, [&] { clickColumnTitle(list, column); });
            f.sql << placeOf(viewOf(t)) + screenOf(viewOf(t));
            settle();
        }

        clickColumnTitle(list, 0);
        list.action(Command::OpenFilter)->trigger();
        settle();
        // The lists are alphabetical: the entry is found by its key.
        const int group = 5 + round;
        Figure& byGroup = figure(QStringLiteral("filter by group, sorted by name"));
        qint64 kept = t->rowId();
        byGroup.ours << untilShown(list, [&] {
            filterWindow.groupChoice()->chooseEntry(filterWindow.groupChoice()->findData(qint64(group)));
        });
        byGroup.sql << countOf(viewOf(t)) + (t->rowId() == kept ? placeOf(viewOf(t)) : QString()) +
                           screenOf(viewOf(t));
        settle();

        Figure& sortFiltered = figure(QStringLiteral("sort by date made, group filter on"));
        sortFiltered.ours << untilShown(list, [&] { clickColumnTitle(list, 3); });
        sortFiltered.sql << placeOf(viewOf(t)) + screenOf(viewOf(t));
        settle();

        // «Выборка» with a filter on shows every medicine again before the window opens.
        Figure& selection = figure(QStringLiteral("open the filter window (filter off)"));
        selection.ours << untilShown(list, [&] { list.action(Command::OpenFilter)->trigger(); });
        selection.sql << placeOf(viewOf(t)) + screenOf(viewOf(t));
        settle();

        Figure& byMaker = figure(QStringLiteral("filter by maker, sorted by date made"));
        kept = t->rowId();
        byMaker.ours << untilShown(list, [&] {
            filterWindow.makerChoice()->chooseEntry(filterWindow.makerChoice()->findData(qint64(11 + round)));
        });
        byMaker.sql << countOf(viewOf(t)) + (t->rowId() == kept ? placeOf(viewOf(t)) : QString()) +
                           screenOf(viewOf(t));
        settle();

        // The medicines past or near their expiry, then sorted by the Latin name.
        clickColumnTitle(list, 0);
        list.action(Command::ShowAll)->trigger();
        settle();
        Figure& expiring = figure(QStringLiteral("expiring only, sorted by name"));
        kept = t->rowId();
        expiring.ours << untilShown(list, [&] { list.action(Command::ExpiringOnly)->trigger(); });
        expiring.sql << countOf(viewOf(t)) + (t->rowId() == kept ? placeOf(viewOf(t)) : QString()) +
                            screenOf(viewOf(t));
        settle();
        Figure& expiringLatin = figure(QStringLiteral("sort by Latin name, expiring only"));
        expiringLatin.ours << untilShown(list, [&] { clickColumnTitle(list, 1); });
        expiringLatin.sql << placeOf(viewOf(t)) + screenOf(viewOf(t));
        settle();

        clickColumnTitle(list, 0);
        settle();
        Figure& showAll = figure(QStringLiteral("show all, sorted by name"));
        showAll.ours << untilShown(list, [&] { list.action(Command::ShowAll)->trigger(); });
        showAll.sql << placeOf(viewOf(t)) + screenOf(viewOf(t)) +
                           QStringLiteral("SELECT id, gruppa FROM gruppa ORDER BY gruppa;"
                                          "SELECT id, proizvoditel FROM proizvoditel ORDER BY proizvoditel;");
        settle();

        // Searches, from the list sorted by name: a name found as typed, one typed in
        // capitals, a Latin name, and a name that is not there. The search window is open
        // with the text typed; Enter searches.
        const QString russian =
            probeText(QStringLiteral("SELECT nazvanie FROM lekarstva WHERE id = %1").arg(777777 + round));
        // Another name for the capitals, so the search has a row to move to.
        const QString capitals = probeText(QStringLiteral("SELECT nazvanie FROM lekarstva WHERE id > %1 AND "
                                                          "nazvanie_key > %2 ORDER BY id LIMIT 1")
                                               .arg(555555 + round)
                                               .arg(sqlText(russian.toLower())));
        const QString latin = probeText(
            QStringLiteral("SELECT latinskoenazvanie FROM lekarstva WHERE id = %1").arg(123456 + round));
        const struct
        {
            const char* name;
            QString typed;
            QString stored;
            bool latin;
        } searches[] = {
            {"search a Russian name", russian, russian, false},
            {"search a Russian name in capitals", capitals.toUpper(), capitals, false},
            {"search a Latin name", latin, latin, true},
            {"search a name that is not there", QStringLiteral("Нет такого лекарства"),
             QStringLiteral("Нет такого лекарства"), false},
        };
        for (const auto& s : searches) {
            Figure& f = figure(QString::fromLatin1(s.name));
            list.action(Command::Search)->trigger();
            settle();
            for (QRadioButton* choice : searchWindow.findChildren<QRadioButton*>())
                choice->setChecked(
                    choice->text().contains(s.latin ? QStringLiteral("Латин") : QStringLiteral("Русск")));
            QLineEdit* text = searchWindow.findChild<QLineEdit*>(QStringLiteral("searchedText"));
            text->setText(s.typed);
            const int boxesBefore = boxes;
            f.ours << untilShown(list, [&] { QTest::keyClick(text, Qt::Key_Return); });
            const bool found = boxes == boxesBefore;
            const QString field = s.latin ? medstore::medicine::LatinName : medstore::medicine::Name;
            // On the server the name is looked up by its key, as the program looks: there
            // the planner walks the name key's index in order for a name that is not there
            // (two seconds), having guessed from the few distinct names that it comes soon.
            const QString key = s.latin ? medstore::LatinNameKey : medstore::NameKey;
            const QString byKey =
                onServer ? QStringLiteral("%1 = %2 AND ").arg(key, sqlText(medstore::caselessKey(s.stored)))
                         : QString();
            f.sql << QStringLiteral("SELECT id FROM lekarstva WHERE %1%2 = %3 ORDER BY %4, id LIMIT 1;")
                             .arg(byKey, field, sqlText(s.stored), ascending(medstore::NameKey)) +
                         (found ? placeOf(viewOf(t)) + screenOf(viewOf(t)) : QString());
            settle();
        }

        // Find as you type: the last character of a part of a name typed into the box (the
        // others typed and their list shown before), to the list of medicines holding it
        // painted. Then texts only the last medicine holds, or none: one or two characters
        // (no trigram of their own) are where reading every key would take long. The
        // shell asks what a person would: the trigram index from three characters, every
        // key read for fewer.
        FindBar* bar = list.findBar();
        const QString nameKey = probeText(
            QStringLiteral("SELECT nazvanie_key FROM lekarstva WHERE id = %1").arg(333333 + round * 7));
        const std::pair<QString, QString> finds[] = {
            {QStringLiteral("find as you type, 2 characters"), nameKey.mid(1, 2)},
            {QStringLiteral("find as you type, 3 characters"), nameKey.mid(1, 3)},
            {QStringLiteral("find as you type, 5 characters"), nameKey.mid(1, 5)},
            {QStringLiteral("find as you type, 10 characters"), nameKey.mid(1, 10)},
            {QStringLiteral("find as you type, 3 not there"), QStringLiteral("щъю")},
            {QStringLiteral("find as you type, 2 in the last name only"), QStringLiteral("юк")},
            {QStringLiteral("find as you type, 2 not there"), QStringLiteral("щъ")},
            {QStringLiteral("find as you type, 1 not there"), QStringLiteral("q")},
        };
        for (const auto& [name, text] : finds) {
            Figure& f = figure(name);
            f.timeAlone = true;
            if (bar->edit()->text() != text.chopped(1)) {
                untilListed(bar, [&] { bar->setText(text.chopped(1)); });
                settle();
            }
            f.ours << untilListed(bar, [&] {
                QTest::sendKeyEvent(QTest::Click, bar->edit(), Qt::Key_unknown, QString(text.back()),
                                    Qt::NoModifier);
            });
            QString statement;
            if (onServer)
                statement =
                    QStringLiteral("SELECT id, nazvanie, latinskoenazvanie FROM lekarstva WHERE "
                                   "(nazvanie_key LIKE %1 OR latinskoenazvanie_key LIKE %1) ORDER BY id "
                                   "LIMIT 101;")
                        .arg(sqlText(QStringLiteral("%") + text + QStringLiteral("%")));
            else if (text.size() < medstore::FindIndexShortest)
                statement =
                    QStringLiteral("SELECT id, nazvanie, latinskoenazvanie FROM lekarstva WHERE "
                                   "(instr(nazvanie_key, %1) > 0 OR instr(latinskoenazvanie_key, %1) > 0) "
                                   "ORDER BY id LIMIT 101;")
                        .arg(sqlText(text));
            else
                statement =
                    QStringLiteral("SELECT lekarstva.id, nazvanie, latinskoenazvanie FROM lekarstva_find "
                                   "CROSS JOIN lekarstva ON lekarstva.id = lekarstva_find.rowid WHERE "
                                   "lekarstva_find MATCH %1 ORDER BY lekarstva_find.rowid LIMIT 101;")
                        .arg(sqlText(QLatin1Char('"') + text + QLatin1Char('"')));
            f.sql << statement;
            settle();
        }
        bar->clear();
        settle();

        // Storing: an added medicine (it takes its place in the order by name), an edited
        // one, and a deletion. The dialog is open with the fields typed; the button stores.
        Figure& add = figure(QStringLiteral("store an added medicine"));
        list.action(Command::AddMedicine)->trigger();
        settle();
        dialog.nameEdit()->setText(QString());
        dialog.nameEdit()->insert(QStringLiteral("Новое лекарство %1").arg(round));
        dialog.latinNameEdit()->insert(QStringLiteral("Remedium novum"));
        dialog.makerChoice()->chooseEntry(3);
        dialog.groupChoice()->chooseEntry(4);
        QPushButton* save = dialog.findChild<QPushButton*>(QStringLiteral("saveButton"));
        add.ours << untilShown(list, [&] { QTest::mouseClick(save, Qt::LeftButton); });
        add.sql << QStringLiteral("INSERT INTO lekarstva (nazvanie, latinskoenazvanie, gruppa, proizvoditel, "
                                  "dataizg, srokgodnosti) VALUES (%1, 'Remedium novum', %2, %3, %4, %5);")
                           .arg(sqlText(t->value(medstore::medicine::Name)),
                                sqlText(t->value(medstore::medicine::Group)),
                                sqlText(t->value(medstore::medicine::Maker)),
                                sqlText(t->value(medstore::medicine::Made)),
                                sqlText(t->value(medstore::medicine::Expiry))) +
                       placeOf(viewOf(t)) + screenOf(viewOf(t));
        settle();

        t->moveTo(Medicines / 2 + round);
        Figure& edit = figure(QStringLiteral("store an edited medicine"));
        const qint64 editedId = t->rowId();
        list.action(Command::EditMedicine)->trigger();
        settle();
        dialog.latinNameEdit()->selectAll();
        dialog.latinNameEdit()->insert(QStringLiteral("Remedium mutatum %1").arg(round));
        edit.ours << untilShown(list, [&] { QTest::mouseClick(save, Qt::LeftButton); });
        edit.sql << QStringLiteral(
                        "UPDATE lekarstva SET latinskoenazvanie = 'Remedium mutatum %1' WHERE id = %2;")
                            .arg(round)
                            .arg(editedId) +
                        screenOf(viewOf(t));
        settle();

        t->moveTo(Medicines / 4 + round);
        const qint64 deletedId = t->rowId();
        Figure& remove = figure(QStringLiteral("delete a medicine"));
        remove.ours << untilShown(list, [&] { list.action(Command::DeleteMedicine)->trigger(); });
        // The shell deletes the next medicine each time it is asked (ours is gone already,
        // and a row deleted twice would cost the second run nothing).
        remove.sql << QStringLiteral(
                          "DELETE FROM lekarstva WHERE id = (SELECT min(id) FROM lekarstva WHERE id > %1);")
                              .arg(deletedId) +
                          screenOf(viewOf(t));
        settle();

        program.reset();
        settle();
        // The shell's turn, once this round's program is gone (its writes would otherwise
        // be another program's changes to the program).
        for (Figure& f : figures)
            if (f.shell.size() < f.sql.size()) f.shell << shell.time(f.sql.constLast());
    }

    return figures;
}

// Prints the figures against the goals; whether every one holds.
bool printFigures(const QList<Figure>& figures)
{
    out << QStringLiteral("%1 %2 %3 %4  %5\n")
               .arg(QStringLiteral("figure"), -40)
               .arg(QStringLiteral("ms"), 8)
               .arg(QStringLiteral("shell ms"), 9)
               .arg(QStringLiteral("ratio"), 6)
               .arg(QStringLiteral("goal"));
    bool within = true;
    for (const Figure& f : figures) {
        const double ours = median(f.ours);
        const bool refused = std::any_of(f.shell.cbegin(), f.shell.cend(), [](double t) { return t < 0; });
        const double shellMs = median(f.shell);
        const double ratio = shellMs > 0 ? ours / shellMs : INFINITY;
        const bool holds = !refused && ours <= MillisecondsBound && (f.timeAlone || ratio <= ShellRatioBound);
        within = within && holds;
        const QString ratioGoal = f.timeAlone ? QStringLiteral("pause in")
                                              : QStringLiteral("<= %1x").arg(ShellRatioBound, 0, 'f', 0);
        out << QStringLiteral("%1 %2 %3 %4  <= %5 ms, %6 %7\n")
                   .arg(f.name, -40)
                   .arg(ours, 8, 'f', 1)
                   .arg(refused ? QStringLiteral("refused") : QString::number(shellMs, 'f', 2), 9)
                   .arg(ratio, 6, 'f', 2)
                   .arg(MillisecondsBound, 0, 'f', 0)
                   .arg(ratioGoal)
                   .arg(holds ? QStringLiteral("ok") : QStringLiteral("NOT MET"));
    }
    return within;
}

// ---- the server ----

const QString ServerScript = QStringLiteral(COURSEWARE_SOURCE_DIR "/scripts/pg-test-cluster.sh");

QString sourceText(const QString& relative)
{
    QFile file(QStringLiteral(COURSEWARE_SOURCE_DIR "/") + relative);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The register's tables on the server as the set-up script makes them, with the same
// million medicines as the file: the indexes are set aside while the rows are copied in
// (psql's \copy) and made again after, as the file's are.
bool loadServer(const QString& connectionString)
{
    std::unique_ptr<plat::Connection> server = plat::connectToServer(connectionString);
    auto run = [&](const QString& sql) {
        if (server->exec(sql)) return true;
        out << "bench_medstock: the server refused " << sql.left(120) << ": " << server->reason() << Qt::endl;
        return false;
    };
    const QString common = sourceText(QStringLiteral("platform/data/server/common.sql"));
    const QString pharmacy = sourceText(QStringLiteral("medstock/server/pharmacy.sql"));
    if (common.isEmpty() || pharmacy.isEmpty() || !run(common) || !run(pharmacy)) return false;
    QStringList indexes;
    plat::Query list =
        server->query(QStringLiteral("SELECT indexname, indexdef FROM pg_indexes WHERE "
                                     "tablename = 'lekarstva' AND indexname <> 'lekarstva_pkey'"));
    QStringList names;
    while (list.next()) {
        names << list.storedValue(0).toString();
        indexes << list.storedValue(1).toString();
    }
    for (const QString& name : std::as_const(names))
        if (!run(QStringLiteral("DROP INDEX %1").arg(name))) return false;
    for (const QString& name : demoregister::groupNames()) {
        plat::Query q = server->query(QStringLiteral("INSERT INTO gruppa (gruppa) VALUES (?1)"));
        q.bind(1, name);
        q.next();
    }
    for (const QString& name : demoregister::makerNames()) {
        plat::Query q = server->query(QStringLiteral("INSERT INTO proizvoditel (proizvoditel) VALUES (?1)"));
        q.bind(1, name);
        q.next();
    }

    QProcess copy;
    copy.start(QStringLiteral("psql"),
               {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"),
                QStringLiteral("ON_ERROR_STOP=1"), connectionString, QStringLiteral("-c"),
                QStringLiteral("\\copy lekarstva (nazvanie, latinskoenazvanie, gruppa, "
                               "srokgodnosti, dataizg, proizvoditel) FROM pstdin")});
    if (!copy.waitForStarted()) return false;
    demoregister::MedicineMaker maker(1);
    QByteArray chunk;
    for (int i = 0; i < Medicines; ++i) {
        const demoregister::Medicine m = maker.next();
        chunk += QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\n")
                     .arg(m.nazvanie, m.latinskoenazvanie)
                     .arg(m.gruppa)
                     .arg(m.srokgodnosti.toString(Qt::ISODate), m.dataizg.toString(Qt::ISODate))
                     .arg(m.proizvoditel)
                     .toUtf8();
        if (chunk.size() > (1 << 20) || i == Medicines - 1) {
            copy.write(chunk);
            chunk.clear();
            while (copy.bytesToWrite() > 0)
                copy.waitForBytesWritten(60000);
        }
    }
    copy.closeWriteChannel();
    if (!copy.waitForFinished(600000) || copy.exitCode() != 0) {
        out << "bench_medstock: psql could not copy the medicines: " << copy.readAllStandardError()
            << Qt::endl;
        return false;
    }
    if (!run(LastMedicineRenamed)) return false;
    for (const QString& index : std::as_const(indexes))
        if (!run(index)) return false;
    // Statistics, and the visibility map that lets a count read an index alone.
    return run(QStringLiteral("VACUUM ANALYZE"));
}

// The commands again, the register on a throwaway server of the benchmark's own, or on
// the one given, loaded before.
void measureOnServer(int* boxes, const QString& givenServer = {})
{
    if (QStandardPaths::findExecutable(QStringLiteral("psql")).isEmpty()) {
        out << "\nbench_medstock: psql is not installed (./scripts/install-deps.sh): no server figures\n";
        return;
    }
    // Short: the server's socket is made in it.
    const QString cluster =
        QStringLiteral("/tmp/courseware-bench-pg-%1").arg(QCoreApplication::applicationPid());
    const bool own = givenServer.isEmpty();
    if (own && QProcess::execute(ServerScript, {QStringLiteral("start"), cluster}) != 0) {
        out << "\nbench_medstock: the server could not be started (" << ServerScript << ")\n";
        return;
    }
    const QString connectionString =
        own ? QStringLiteral("host=%1 port=54329 dbname=courseware_test user=courseware_test").arg(cluster)
            : givenServer;
    QTemporaryDir folder;
    if (own) {
        out << "\nLoading " << Medicines << " medicines onto a server in " << cluster << " ..." << Qt::endl;
        QElapsedTimer loading;
        loading.start();
        bool loaded = false;
        try {
            loaded = loadServer(connectionString);
        } catch (const plat::Error& e) {
            out << "bench_medstock: " << e.message() << Qt::endl;
        }
        if (!loaded) {
            QProcess::execute(ServerScript, {QStringLiteral("stop"), cluster});
            return;
        }
        out << "  loaded in " << loading.elapsed() / 1000 << " s" << Qt::endl;
    }
    // The folder the pharmacy's workstations have: server.conf, no register file.
    QFile conf(QDir(folder.path()).filePath(QStringLiteral("server.conf")));
    conf.open(QIODevice::WriteOnly);
    for (const QString& setting : connectionString.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        conf.write((setting.section(QLatin1Char('='), 0, 0) + QStringLiteral(" = ") +
                    setting.section(QLatin1Char('='), 1) + QLatin1Char('\n'))
                       .toUtf8());
    conf.close();
    QDir::setCurrent(folder.path());
    QList<Figure> figures;
    {
        ShellSession shell(psqlShell(connectionString));
        if (shell.ok()) {
            probe = plat::connectToServer(connectionString);
            onServer = true;
            figures = measureCommands(shell, boxes, Rounds);
            probe.reset();
        }
    }
    QDir::setCurrent(QDir::tempPath());
    if (own) QProcess::execute(ServerScript, {QStringLiteral("stop"), cluster});
    if (figures.isEmpty()) {
        out << "bench_medstock: could not start psql\n";
        return;
    }
    out << "\nmedstock on PostgreSQL 15, " << Medicines << " medicines (the tests' throwaway server on this "
        << "machine, over its socket; median of " << Rounds
        << " runs; shell ms: one warm psql session, the same questions)\n";
    const bool within = printFigures(figures);
    out << (within ? "All medstock goals hold on the server.\n"
                   : "Some medstock goals are not met on the server.\n");
    out << "\npsql's questions (last run):\n";
    for (const Figure& f : std::as_const(figures))
        out << "  " << f.name << ": " << f.sql.constLast() << '\n';
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc == 3 && QByteArray(argv[1]) == "--build") return buildRegister(QString::fromLocal8Bit(argv[2]));
    const bool onDisplay =
        !qEnvironmentVariableIsEmpty("DISPLAY") &&
        (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || qgetenv("QT_QPA_PLATFORM") == "xcb");
    if (!onDisplay) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen platform cannot raise windows and says so each time one is shown.
    static const QtMessageHandler defaultHandler = qInstallMessageHandler(nullptr);
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (!message.contains(QLatin1String("does not support raise")))
            defaultHandler(type, context, message);
    });
    QApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--demo-peak") return demoPeak(QString::fromLocal8Bit(argv[2]));
    if (argc == 3 && QByteArray(argv[1]) == "--server") {
        int boxes = 0;
        installHooks(&boxes);
        measureOnServer(&boxes, QString::fromLocal8Bit(argv[2]));
        return 0;
    }
    if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty()) {
        out << "bench_medstock: the sqlite3 shell is not installed (./scripts/install-deps.sh)\n";
        return 1;
    }
    const QDir bin(QCoreApplication::applicationDirPath());

    // --in D measures over D/vuviza.mdb, built there when missing and kept (each run adds
    // and deletes a few medicines): a quicker turn while working on the program.
    QTemporaryDir scratch;
    const bool kept = argc == 3 && QByteArray(argv[1]) == "--in";
    const QString folder = kept ? QDir(QString::fromLocal8Bit(argv[2])).absolutePath() : scratch.path();
    const QString database = QDir(folder).filePath(medstore::FileName);
    if (!QFileInfo::exists(database)) {
        QDir().mkpath(folder);
        out << "Building a register of " << Medicines << " medicines in " << folder << " ..." << Qt::endl;
        QElapsedTimer building;
        building.start();
        if (QProcess::execute(QCoreApplication::applicationFilePath(), {QStringLiteral("--build"), folder}) !=
            0) {
            out << "bench_medstock: could not build " << database << "\n";
            return 1;
        }
        out << "  built in " << building.elapsed() / 1000 << " s ("
            << QFileInfo(database).size() / (1024 * 1024) << " MB)" << Qt::endl;
    }

    // Start-up from the process start, over the million medicines, beside a bare Qt window
    // (runs interleaved, so a change of load hits both).
    QList<double> startUps, bareStartUps;
    if (onDisplay) {
        windowstart::MapWatch display;
        const bool warm =
            display.ok() && display.warmUp(bin.filePath(QStringLiteral("medstock")),
                                           bin.filePath(QStringLiteral("bench_bare_window")), folder);
        for (int i = 0; i < windowstart::Runs && warm; ++i) {
            const auto own = display.startOnce(bin.filePath(QStringLiteral("medstock")), folder);
            const auto bare = display.startOnce(bin.filePath(QStringLiteral("bench_bare_window")), folder);
            if (!own || !bare) break;
            startUps << *own;
            bareStartUps << *bare;
        }
    }

    // The shell, kept open the whole run. It is asked each round's questions right after
    // that round, so a change of the machine's load between rounds hits both alike.
    ShellSession shell(sqliteShell(database));
    if (!shell.ok()) {
        out << "bench_medstock: could not start the sqlite3 shell\n";
        return 1;
    }

    QDir::setCurrent(folder);
    sqlite3* probeDb = nullptr;
    sqlite3_open_v2(database.toUtf8().constData(), &probeDb, SQLITE_OPEN_READONLY, nullptr);
    probe = std::make_unique<plat::SqliteConnection>(probeDb, database);
    int boxes = 0;
    installHooks(&boxes);

    QList<Figure> figures = measureCommands(shell, &boxes, Rounds);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double largePeakMb = usage.ru_maxrss / 1024.0;
    probe.reset();

    QTemporaryDir demoDir;
    const double demoPeak = demoPeakMb(bin, demoDir.filePath(QStringLiteral("demo")));

    out << "\nmedstock, " << Medicines << " medicines, " << (onDisplay ? "on the X display" : "offscreen")
        << " (median of " << Rounds
        << " runs; ms: the person's event to the grid repainted; shell ms: one warm sqlite3 session, the "
           "same "
           "questions)\n";
    bool within = printFigures(figures);
    if (startUps.size() == windowstart::Runs) {
        const double own = median(startUps);
        const double bare = median(bareStartUps);
        const bool holds = own / bare <= StartUpBound;
        within = within && holds;
        out << QStringLiteral("%1 %2 %3 %4  <= %5x a bare Qt window (%6 ms) %7\n")
                   .arg(QStringLiteral("start-up: process start to window mapped"), -40)
                   .arg(own, 8, 'f', 1)
                   .arg(QString(), 9)
                   .arg(own / bare, 6, 'f', 2)
                   .arg(StartUpBound, 0, 'f', 1)
                   .arg(bare, 0, 'f', 1)
                   .arg(holds ? QStringLiteral("ok") : QStringLiteral("NOT MET"));
    } else {
        within = false;
        out << QStringLiteral("%1 not measured (%2)\n")
                   .arg(QStringLiteral("start-up: process start to window mapped"), -40)
                   .arg(onDisplay ? QStringLiteral("no window came") : QStringLiteral("no X display"));
    }
    const bool largeHolds = largePeakMb <= LargePeakBoundMb;
    out << QStringLiteral("%1 %2 MB  <= %3 MB %4\n")
               .arg(QStringLiteral("peak memory, a million medicines"), -40)
               .arg(largePeakMb, 8, 'f', 1)
               .arg(LargePeakBoundMb, 0, 'f', 0)
               .arg(largeHolds ? QStringLiteral("ok") : QStringLiteral("NOT MET"));
    const bool demoHolds = demoPeak > 0 && demoPeak <= DemoPeakBoundMb;
    out << QStringLiteral("%1 %2 MB  <= %3 MB %4\n")
               .arg(QStringLiteral("peak memory, the demo folder"), -40)
               .arg(demoPeak, 8, 'f', 1)
               .arg(DemoPeakBoundMb, 0, 'f', 0)
               .arg(demoHolds ? QStringLiteral("ok") : QStringLiteral("NOT MET"));
    within = within && largeHolds && demoHolds;
    out << (within ? "All medstock goals hold.\n" : "Some medstock goals are not met.\n");
    out << "\nThe shell's questions (last run):\n";
    for (const Figure& f : std::as_const(figures))
        out << "  " << f.name << ": " << f.sql.constLast() << '\n';
    out.flush();

    if (!(argc == 2 && QByteArray(argv[1]) == "--no-server")) measureOnServer(&boxes);
    return 0;
}
