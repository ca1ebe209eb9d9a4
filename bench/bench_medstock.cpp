// The pharmacy register with a million medicines: how long each thing a pharmacist does
// takes in the real windows, next to the sqlite3 shell answering the same question on the
// same file (process start included, as a person at the shell would wait for it).
//
// bench_medstock            builds the register in a temporary folder, then measures
// bench_medstock --build D  only builds D/vuviza.mdb (run as a child, so the measured
//                           process's peak memory is the program's own)

#include "demoregister.h"
#include "filterwindow.h"
#include "medicinedata.h"
#include "medicinedialog.h"
#include "medicinelistwindow.h"
#include "medicinestore.h"
#include "program.h"
#include "searchwindow.h"

#include "app/application.h"
#include "app/form.h"
#include "app/messages.h"
#include "app/placement.h"
#include "data/dataset.h"
#include "data/dbgrid.h"
#include "data/dblookupcombo.h"
#include "data/dbwidgets.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <functional>
#include <memory>
#include <sqlite3.h>
#include <sys/resource.h>

namespace {

constexpr int Medicines = 1000000;
constexpr int Rounds = 3;

QTextStream out(stdout);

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
        if (statement.startsWith(QLatin1String("CREATE INDEX")))
            indexes << statement;
        else
            sqlite3_exec(db, statement.toUtf8().constData(), nullptr, nullptr, nullptr);
    }
    demoregister::fillRegister(db, Medicines, 1);
    for (const QString& statement : indexes)
        sqlite3_exec(db, statement.toUtf8().constData(), nullptr, nullptr, nullptr);
    sqlite3_exec(db, "ANALYZE; PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return 0;
}

double millisecondsOf(const std::function<void()>& action)
{
    QElapsedTimer timer;
    timer.start();
    action();
    return timer.nsecsElapsed() / 1e6;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

// The shell's time for the same question: the median of a few runs.
double shellMilliseconds(const QString& database, const QString& sql)
{
    QList<double> times;
    for (int i = 0; i < Rounds; ++i) {
        QProcess shell;
        shell.setStandardOutputFile(QProcess::nullDevice());
        times << millisecondsOf([&] {
            shell.start(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), database, sql});
            shell.waitForFinished(60000);
        });
        // A question the shell refused would make its time meaningless.
        if (shell.exitCode() != 0)
            out << "bench_medstock: the shell refused: " << sql << "\n  "
                << QString::fromUtf8(shell.readAllStandardError()) << Qt::endl;
    }
    return median(times);
}

QString sqlText(const QVariant& v)
{
    if (v.isNull()) return QStringLiteral("NULL");
    QString s = v.toString();
    s.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

// A connection of the benchmark's own, to prepare the shell's questions.
sqlite3* probe = nullptr;

qint64 probeCount(const QString& sql)
{
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(probe, sql.toUtf8().constData(), -1, &st, nullptr);
    const qint64 n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0;
    sqlite3_finalize(st);
    return n;
}

QString probeText(const QString& sql)
{
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(probe, sql.toUtf8().constData(), -1, &st, nullptr);
    QString text;
    if (sqlite3_step(st) == SQLITE_ROW)
        text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return text;
}

// The column the program orders by for field, and value as that column would hold it:
// the names are ordered by their alphabetical keys.
std::pair<QString, QString> orderColumn(const QString& field, const QVariant& value)
{
    const QString v = sqlText(value);
    if (field == QLatin1String("nazvanie") || field == QLatin1String("latinskoenazvanie")) {
        const QString key = field == QLatin1String("nazvanie") ? medstore::NameKey : medstore::LatinNameKey;
        return {key, value.isNull()
                         ? v
                         : sqlText(probeText(QStringLiteral("SELECT ") + medstore::sortKeyExpression(v)))};
    }
    return {field, v};
}

// The place of a row in the order of field, and the screen of rows from it, as the shell
// would find them: counting the rows before it, or those after it when they are fewer
// (as the program does). Which side is shorter is found only after the program has been
// measured, so that finding it warms no cache for the program.
QString resolvedPlaceAndScreen(const QString& name, const QVariant& value, qint64 id)
{
    const auto [field, v] = orderColumn(name, value);
    const QString before = QStringLiteral("(SELECT count(*) FROM lekarstva WHERE %1 < %2) + "
                                          "(SELECT count(*) FROM lekarstva WHERE %1 = %2 AND id < %3)")
                               .arg(field, v)
                               .arg(id);
    const QString after = QStringLiteral("(SELECT count(*) FROM lekarstva WHERE %1 > %2) + "
                                         "(SELECT count(*) FROM lekarstva WHERE %1 = %2 AND id > %3)")
                              .arg(field, v)
                              .arg(id);
    const bool fromEnd =
        probeCount(QStringLiteral("SELECT ") + after) < probeCount(QStringLiteral("SELECT ") + before);
    const QString place = fromEnd
                              ? QStringLiteral("SELECT (SELECT count(*) FROM lekarstva) - %1 - 1;").arg(after)
                              : QStringLiteral("SELECT %1;").arg(before);
    return place +
           QStringLiteral("SELECT * FROM lekarstva WHERE (%1, id) >= (%2, %3) ORDER BY %1, id LIMIT 40;")
               .arg(field, v)
               .arg(id);
}

// One figure: our time in each round, and the shell's question for that round (the
// same rows, so the two do the same work).
// The screen of rows the grid shows from the current row on, in the order by name.
QString screenFrom(plat::Dataset* t)
{
    return QStringLiteral(
               "SELECT * FROM lekarstva WHERE (nazvanie_key, id) >= (%1, %2) ORDER BY nazvanie_key, "
               "id LIMIT 40;")
        .arg(sqlText(t->value(medstore::NameKey)))
        .arg(t->rowId());
}

const QChar TokenMark(0x01);

QString placeAndScreen(const QString& field, const QVariant& value, qint64 id)
{
    return TokenMark + QStringList{field, value.toString(), QString::number(id)}.join(QChar(0x02)) +
           TokenMark;
}

QString resolved(const QString& sql)
{
    const QStringList pieces = sql.split(TokenMark);
    QString result;
    for (int i = 0; i < pieces.size(); ++i) {
        if (i % 2 == 0) {
            result += pieces[i];
        } else {
            const QStringList p = pieces[i].split(QChar(0x02));
            result += resolvedPlaceAndScreen(p[0], p[1], p[2].toLongLong());
        }
    }
    return result;
}

struct Figure
{
    QString name;
    QList<double> ours;
    QStringList sql;
    bool bounded = true; // held to 100 ms and twice the shell
};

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

// Lets the window settle as after any command and makes sure the grid has painted its
// rows once, as the person sees them.
void showGrid(const MedicineListWindow& list)
{
    PaintCounter counter;
    QWidget* viewport = list.grid()->viewport();
    viewport->installEventFilter(&counter);
    QCoreApplication::processEvents();
    if (counter.paints == 0) viewport->repaint();
    viewport->removeEventFilter(&counter);
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc == 3 && QByteArray(argv[1]) == "--build") return buildRegister(QString::fromLocal8Bit(argv[2]));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen platform cannot raise windows and says so each time one is shown.
    static const QtMessageHandler defaultHandler = qInstallMessageHandler(nullptr);
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (!message.contains(QLatin1String("does not support raise")))
            defaultHandler(type, context, message);
    });
    QApplication app(argc, argv);
    if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty()) {
        out << "bench_medstock: the sqlite3 shell is not installed (./scripts/install-deps.sh)\n";
        return 1;
    }

    QTemporaryDir dir;
    const QString database = QDir(dir.path()).filePath(medstore::FileName);
    out << "Building a register of " << Medicines << " medicines in " << dir.path() << " ..." << Qt::endl;
    QElapsedTimer building;
    building.start();
    if (QProcess::execute(QCoreApplication::applicationFilePath(), {QStringLiteral("--build"), dir.path()}) !=
        0) {
        out << "bench_medstock: could not build " << database << "\n";
        return 1;
    }
    out << "  built in " << building.elapsed() / 1000 << " s (" << QFileInfo(database).size() / (1024 * 1024)
        << " MB)" << Qt::endl;

    QDir::setCurrent(dir.path());
    sqlite3_open_v2(database.toUtf8().constData(), &probe, SQLITE_OPEN_READONLY, nullptr);
    plat::setMessageHook([](const plat::MessageRequest& r) {
        return r.buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
    });
    plat::setModalHook([](plat::Form* form) { form->show(); });
    plat::setEndProgramHook([] {});

    QList<Figure> figures;
    auto figure = [&](const QString& name) -> Figure& {
        for (Figure& f : figures)
            if (f.name == name) return f;
        figures.append({name, {}, {}, true});
        return figures.last();
    };

    for (int round = 0; round < Rounds; ++round) {
        // Start-up makes the windows (the same work for an empty register) and opens the
        // register; opening is then timed again on its own, from closed tables to the
        // first rows on screen.
        Figure& startUp = figure(QStringLiteral("start-up: windows made, first rows shown"));
        std::unique_ptr<PharmacyProgram> program;
        startUp.ours << millisecondsOf([&program] {
            program = std::make_unique<PharmacyProgram>();
            program->medicineList().show();
            showGrid(program->medicineList());
        });
        MedicineListWindow& list = program->medicineList();
        MedicineData& data = program->data();
        MedicineDialog& dialog = program->medicineDialog();
        SearchWindow& searchWindow = program->searchWindow();
        FilterWindow& filterWindow = program->filterWindow();
        startUp.bounded = false;
        startUp.sql << QStringLiteral(
            "SELECT count(*) FROM lekarstva; SELECT * FROM lekarstva ORDER BY id LIMIT 40;"
            "SELECT * FROM gruppa; SELECT * FROM proizvoditel;");
        for (plat::Dataset* table : {data.medicines(), data.groups(), data.makers()})
            table->close();
        showGrid(list);
        Figure& open = figure(QStringLiteral("open the register, first rows shown"));
        open.ours << millisecondsOf([&] {
            data.openRegister();
            showGrid(list);
        });
        open.sql << QStringLiteral("PRAGMA table_info(lekarstva); PRAGMA table_info(gruppa);"
                                   "PRAGMA table_info(proizvoditel); SELECT count(*) FROM lekarstva;"
                                   "SELECT * FROM lekarstva ORDER BY id LIMIT 40; SELECT * FROM gruppa;"
                                   "SELECT * FROM proizvoditel;");
        plat::Dataset* t = data.medicines();
        t->moveTo(Medicines / 3 + round * 1000);

        const std::pair<QString, void (MedicineListWindow::*)()> sorts[] = {
            {medstore::medicine::Name, &MedicineListWindow::sortByName},
            {medstore::medicine::LatinName, &MedicineListWindow::sortByLatinName},
            {medstore::medicine::Made, &MedicineListWindow::sortByDateMade},
            {medstore::medicine::Expiry, &MedicineListWindow::sortByExpiry},
        };
        for (const auto& [name, sort] : sorts) {
            const QVariant value = t->value(name);
            const qint64 id = t->rowId();
            Figure& f = figure(QStringLiteral("sort by %1").arg(name));
            f.ours << millisecondsOf([&] {
                (list.*sort)();
                showGrid(list);
            });
            f.sql << placeAndScreen(name, value, id);
        }

        list.sortByName();
        const int group = 5 + round;
        Figure& byGroup = figure(QStringLiteral("filter by group, sorted by name"));
        byGroup.ours << millisecondsOf([&] {
            list.openFilter();
            // The lists are alphabetical: the entry is found by its key.
            filterWindow.groupChoice()->chooseEntry(filterWindow.groupChoice()->findData(qint64(group)));
            showGrid(list);
        });
        byGroup.sql << QStringLiteral("SELECT count(*) FROM lekarstva WHERE gruppa = %1;"
                                      "SELECT id FROM lekarstva WHERE gruppa = %1 ORDER BY nazvanie_key, id;")
                           .arg(group);
        Figure& sortFiltered = figure(QStringLiteral("sort by date made, group filter on"));
        sortFiltered.ours << millisecondsOf([&] {
            list.sortByDateMade();
            showGrid(list);
        });
        sortFiltered.sql
            << QStringLiteral("SELECT id FROM lekarstva WHERE gruppa = %1 ORDER BY dataizg, id;").arg(group);
        const QVariant shownMade = t->value("dataizg");
        const qint64 shownMadeId = t->rowId();
        Figure& selection = figure(QStringLiteral("open the filter window (filter off)"));
        selection.ours << millisecondsOf([&] {
            list.openFilter();
            showGrid(list);
        });
        selection.sql << placeAndScreen(QStringLiteral("dataizg"), shownMade, shownMadeId);
        Figure& byMaker = figure(QStringLiteral("filter by maker, sorted by date made"));
        byMaker.ours << millisecondsOf([&] {
            filterWindow.makerChoice()->chooseEntry(filterWindow.makerChoice()->findData(qint64(11 + round)));
            showGrid(list);
        });
        byMaker.sql << QStringLiteral(
                           "SELECT count(*) FROM lekarstva WHERE proizvoditel = %1;"
                           "SELECT id FROM lekarstva WHERE proizvoditel = %1 ORDER BY dataizg, id;")
                           .arg(11 + round);
        list.sortByName();
        const QVariant shownName = t->value("nazvanie");
        const qint64 shownId = t->rowId();
        Figure& showAll = figure(QStringLiteral("show all, sorted by name"));
        showAll.ours << millisecondsOf([&] {
            list.showAll();
            showGrid(list);
        });
        showAll.sql << placeAndScreen(QStringLiteral("nazvanie"), shownName, shownId);

        // Searches, from the list sorted by name: a name found as typed, one typed in
        // capitals, a Latin name, and a name that is not there.
        const QString russian =
            probeText(QStringLiteral("SELECT nazvanie FROM lekarstva WHERE id = %1").arg(777777 + round));
        const QString latin = probeText(
            QStringLiteral("SELECT latinskoenazvanie FROM lekarstva WHERE id = %1").arg(123456 + round));
        const struct
        {
            const char* name;
            QString text;
            bool latin;
        } searches[] = {
            {"search a Russian name", russian, false},
            {"search a Russian name in capitals", russian.toUpper(), false},
            {"search a Latin name", latin, true},
            {"search a name that is not there", QStringLiteral("Нет такого лекарства"), false},
        };
        for (const auto& s : searches) {
            Figure& f = figure(QString::fromLatin1(s.name));
            const QString field = s.latin ? QStringLiteral("latinskoenazvanie") : QStringLiteral("nazvanie");
            f.ours << millisecondsOf([&] {
                list.openSearch();
                searchWindow.searchFor(s.text, s.latin);
                showGrid(list);
            });
            const QString stored = s.text == russian.toUpper() ? russian : s.text;
            f.sql
                << QStringLiteral(
                       "SELECT id, nazvanie FROM lekarstva WHERE %1 = %2 ORDER BY nazvanie_key, id LIMIT 1;")
                           .arg(field, sqlText(stored)) +
                       (stored.startsWith(QLatin1String("Нет"))
                            ? QString()
                            : placeAndScreen(QStringLiteral("nazvanie"), t->value("nazvanie"), t->rowId()));
        }

        // Storing: an added medicine (it takes its place in the order by name), an edited
        // one, and a deletion.
        Figure& add = figure(QStringLiteral("store an added medicine"));
        list.addMedicine();
        dialog.nameEdit()->setText(QString());
        dialog.nameEdit()->insert(QStringLiteral("Новое лекарство %1").arg(round));
        dialog.latinNameEdit()->insert(QStringLiteral("Remedium novum"));
        dialog.makerChoice()->chooseEntry(3);
        dialog.groupChoice()->chooseEntry(4);
        add.ours << millisecondsOf([&] {
            dialog.save();
            showGrid(list);
        });
        add.sql << QStringLiteral(
                       "INSERT INTO lekarstva (nazvanie, latinskoenazvanie, gruppa, proizvoditel, dataizg,"
                       " srokgodnosti) VALUES ('Новое лекарство', 'Remedium novum', 5, 4, '2008-04-20',"
                       " '2008-04-20');") +
                       placeAndScreen(QStringLiteral("nazvanie"), QStringLiteral("Новое лекарство"), 2000000);

        t->moveTo(Medicines / 2 + round);
        Figure& edit = figure(QStringLiteral("store an edited medicine"));
        const qint64 editedId = t->rowId();
        list.editMedicine();
        dialog.latinNameEdit()->selectAll();
        dialog.latinNameEdit()->insert(QStringLiteral("Remedium mutatum"));
        edit.ours << millisecondsOf([&] {
            dialog.save();
            showGrid(list);
        });
        edit.sql << QStringLiteral("UPDATE lekarstva SET latinskoenazvanie = 'Remedium mutatum', dataizg = "
                                   "'2008-04-20', srokgodnosti = '2008-04-20' WHERE id = %1;")
                            .arg(editedId) +
                        screenFrom(t);

        t->moveTo(Medicines / 4 + round);
        const qint64 deletedId = t->rowId();
        Figure& remove = figure(QStringLiteral("delete a medicine"));
        remove.ours << millisecondsOf([&] {
            list.deleteMedicine();
            showGrid(list);
        });
        // The shell deletes the next medicine each time it is asked (ours is gone already,
        // and a row deleted twice would cost the second run nothing).
        remove.sql << QStringLiteral(
                          "DELETE FROM lekarstva WHERE id = (SELECT min(id) FROM lekarstva WHERE id > %1);")
                              .arg(deletedId) +
                          screenFrom(t);

        program.reset();
    }

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double peakMb = usage.ru_maxrss / 1024.0;

    out << "\nmedstock, " << Medicines << " medicines (median of " << Rounds
        << " runs; shell: sqlite3 on the same file, process start included)\n";
    out << QStringLiteral("%1 %2 %3 %4\n")
               .arg(QStringLiteral("figure"), -40)
               .arg(QStringLiteral("ms"), 8)
               .arg(QStringLiteral("shell ms"), 9)
               .arg(QStringLiteral("ratio"), 6);
    bool within = true;
    for (const Figure& f : std::as_const(figures)) {
        const double ours = median(f.ours);
        QList<double> shellTimes;
        for (const QString& sql : f.sql)
            shellTimes << shellMilliseconds(database, resolved(sql));
        const double shell = median(shellTimes);
        const double ratio = shell > 0 ? ours / shell : 0;
        if (f.bounded) within = within && ours <= 100 && ratio <= 2;
        out << QStringLiteral("%1 %2 %3 %4%5\n")
                   .arg(f.name, -40)
                   .arg(ours, 8, 'f', 1)
                   .arg(shell, 9, 'f', 1)
                   .arg(ratio, 6, 'f', 2)
                   .arg(f.bounded ? QString() : QStringLiteral("  (includes making the windows)"));
    }
    out << QStringLiteral("%1 %2 MB (bound 200 MB)\n")
               .arg(QStringLiteral("peak memory"), -40)
               .arg(peakMb, 8, 'f', 1);
    within = within && peakMb < 200;
    out << (within ? "All figures within 100 ms and twice the shell's time.\n"
                   : "Some figures are outside 100 ms or twice the shell's time.\n");
    out << "\nThe shell's questions:\n";
    for (const Figure& f : std::as_const(figures))
        out << "  " << f.name << ": " << resolved(f.sql.constLast()) << '\n';
    return 0;
}
