// A large register is read a page of rows at a time. Whatever a person does, the paged
// reading must show exactly what reading every row would: the same rows in the same order,
// the same current row, the same search results. Each case runs once read whole and once
// read by small pages (the grid then showing its window of rows), and the two traces must
// agree.
#include "fixture.h"

#include "demoregister.h"
#include "filterwindow.h"
#include "medicinedata.h"
#include "medicinedialog.h"
#include "medicinelistwindow.h"
#include "program.h"
#include "searchwindow.h"

#include "data/connection.h"
#include "data/dataset.h"
#include "data/dbgrid.h"
#include "data/dblookupcombo.h"
#include "data/dbwidgets.h"
#include "data/sqliteconnection.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QtTest>

#include <limits>
#include <sqlite3.h>

namespace {

// The whole visible state of a dataset: count, current row and every row id in order,
// read front to back and back to front (the pages are found both ways).
QString snapshot(plat::Dataset* ds, const QString& step)
{
    QStringList forward;
    QStringList backward;
    const int rows = ds->recordCount();
    for (int i = 0; i < rows; ++i)
        forward << ds->valueAt(i, "id").toString();
    for (int i = rows - 1; i >= 0; --i)
        backward.prepend(ds->valueAt(i, "id").toString());
    return QStringLiteral("%1: %2 rows, at %3 (id %4), %5%6")
        .arg(step)
        .arg(rows)
        .arg(ds->recNo())
        .arg(ds->value("id").toString(), forward.join(','),
             forward == backward ? QString() : QStringLiteral(" / backwards ") + backward.join(','));
}

// A register of 3,000 of the demo's medicines, the program started over it.
void startOverDemoRegister(MedFixture& fx)
{
    fx.writeRegister({}, {}, {});
    demoregister::fillRegister(*fx.connect(), 3000, 11);
    fx.start();
}

// Makes the medicine table read every row id at once, as a small register is read.
void readWhole(const MedFixture& fx)
{
    plat::Dataset* t = fx.medicines();
    t->close();
    t->setPaging(std::numeric_limits<int>::max(), 256);
    t->open();
}

// Makes the medicine table read pages of 16 rows once it has more than 100, and the grid
// show a window of rows from 100 on. Returns what failed, empty when paged.
QString readByPages(const MedFixture& fx)
{
    plat::Dataset* t = fx.medicines();
    plat::DatasetModel* grid = fx.program().medicineList().grid()->datasetModel();
    t->close();
    t->setPaging(100, 16);
    grid->setWindowThreshold(100);
    t->open();
    if (!t->isPaged()) return QStringLiteral("not paged");
    if (!grid->isWindowed()) return QStringLiteral("not windowed");
    return {};
}

// What a pharmacist sorts names by: letter case ignored, «ё» read as «е».
QString alphabeticalKey(const QString& name)
{
    QString key = name.toLower();
    key.replace(QChar(u'ё'), QChar(u'е'));
    return key;
}

// Renames the current medicine through the edit dialog.
void rename(const MedFixture& fx, const QString& name)
{
    MedicineDialog& dialog = fx.program().medicineDialog();
    fx.program().medicineList().editMedicine();
    dialog.nameEdit()->selectAll();
    typeText(dialog.nameEdit(), name);
    dialog.save();
}

} // namespace

class LargeRegisterTest : public QObject
{
    Q_OBJECT

private:
    // The same commands over a register of 3,000 medicines; paged makes the medicine
    // table read pages of 16 rows once it has more than 100, and the grid show a window of
    // rows from 100 on.
    static QStringList registerScenario(bool paged)
    {
        MedFixture fx;
        startOverDemoRegister(fx);
        MedicineListWindow& list = fx.program().medicineList();
        MedicineDialog& dialog = fx.program().medicineDialog();
        FilterWindow& filterWindow = fx.program().filterWindow();
        plat::Dataset* t = fx.medicines();
        plat::DatasetModel* grid = list.grid()->datasetModel();
        if (paged) {
            const QString failed = readByPages(fx);
            if (!failed.isEmpty()) return {failed};
        } else {
            readWhole(fx);
            if (t->isPaged()) return {QStringLiteral("paged")};
        }
        // What the grid's current line shows: the current row's name and marker.
        auto line = [&] {
            const QModelIndex at = list.grid()->currentIndex();
            if (!at.isValid()) return QStringLiteral("no line");
            return QStringLiteral("line %1 %2")
                .arg(grid->headerData(at.row(), Qt::Vertical).toString(),
                     grid->index(at.row(), 0).data().toString());
        };
        QStringList trace;
        auto step = [&](const QString& name) { trace << snapshot(t, name) + " | " + line(); };
        auto choose = [](plat::DBLookupComboBox* box, int index) { box->chooseEntry(index); };
        auto search = [&fx](const QString& text, bool latin) {
            fx.program().searchWindow().searchFor(text, latin);
        };

        step("open");
        t->moveTo(1234);
        list.sortByName();
        step("by name, keeping row 1234");
        list.sortByLatinName();
        step("by latin name");
        list.sortByDateMade();
        step("by date made");
        list.sortByExpiry();
        step("by expiry");
        list.openFilter();
        choose(filterWindow.groupChoice(), 4);
        step("group 5");
        list.sortByName();
        step("group 5 by name");
        list.openFilter();
        choose(filterWindow.makerChoice(), 7);
        step("maker 8 by name");
        search(t->valueAt(t->recordCount() / 2, "nazvanie").toString().toUpper(), false);
        step("search within the filter");
        search(fx.stored("SELECT nazvanie FROM lekarstva WHERE proizvoditel <> 8 AND id > 2000")
                   .toString()
                   .toLower(),
               false);
        step("search behind the filter");
        search(fx.stored("SELECT upper(latinskoenazvanie) FROM lekarstva WHERE id = 42").toString(), true);
        step("latin search");
        search(QStringLiteral("Цефтриаксон"), false);
        step("prefix search finds nothing");

        list.addMedicine();
        typeText(dialog.nameEdit(), QStringLiteral("Аааа первый по алфавиту"));
        dialog.save();
        step("added, sorted by name");
        t->moveTo(t->recordCount() - 1);
        rename(fx, QStringLiteral("Бета"));
        step("last row renamed, moves up");
        t->moveTo(1500);
        rename(fx, QStringLiteral("ёлочные иглы"));
        step("row 1500 renamed in lower case, moves among the capitals");
        t->moveTo(700);
        fx.answer = QMessageBox::Yes;
        list.deleteMedicine();
        step("row 700 deleted");
        t->last();
        t->prior();
        step("last but one");
        list.showAll();
        step("show all, by name");
        list.sortByDateMade();
        list.addMedicine();
        dialog.close();
        list.addMedicine(); // drops the untouched row
        typeText(dialog.nameEdit(), QStringLiteral("Новое"));
        dialog.madePicker()->setDate(QDate(2016, 6, 1));
        dialog.save();
        step("added between dates");
        // Another copy of the program stores a row; a search for it finds it.
        fx.execute("INSERT INTO lekarstva (nazvanie, dataizg) VALUES ('Из другой копии', '2015-02-02')");
        search(QStringLiteral("из другой копии"), false);
        step("another copy's row found");
        trace << fx.messages().join('|');
        return trace;
    }

    // A table with blanks, repeats and both directions of sort, through the dataset alone.
    static QStringList datasetScenario(const QString& dir, bool paged)
    {
        // On the server the table is made beside a register, in the fixture's schema.
        MedFixture fx;
        if (MedFixture::onServer()) fx.writeRegister({}, {}, {});
        const QString path = dir + (paged ? "/paged.db" : "/whole.db");
        if (!MedFixture::onServer()) QFile(path).open(QIODevice::WriteOnly);
        std::unique_ptr<plat::Connection> store = MedFixture::onServer()
                                                      ? fx.connect()
                                                      : std::make_unique<plat::SqliteConnection>(
                                                            [&] {
                                                                sqlite3* db = nullptr;
                                                                sqlite3_open(path.toUtf8().constData(), &db);
                                                                return db;
                                                            }(),
                                                            path);
        store->exec(
            MedFixture::onServer()
                ? "CREATE TABLE t (id bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, a integer,"
                  " b text COLLATE \"C\", g integer)"
                : "CREATE TABLE t (id INTEGER PRIMARY KEY AUTOINCREMENT, a INTEGER, b TEXT, g INTEGER)");
        QRandomGenerator random(5);
        store->begin();
        for (int i = 0; i < 700; ++i) {
            const int a = int(random.bounded(12));
            const int b = int(random.bounded(9));
            const QString sql = QStringLiteral("INSERT INTO t (a, b, g) VALUES (%1, %2, %3)")
                                    .arg(a == 0 ? QStringLiteral("NULL") : QString::number(a))
                                    .arg(b == 0 ? QStringLiteral("NULL") : QStringLiteral("'b%1'").arg(b))
                                    .arg(random.bounded(3));
            store->exec(sql);
        }
        store->commit();
        store.reset();

        plat::Dataset ds;
        if (MedFixture::onServer())
            ds.setServer(qEnvironmentVariable("COURSEWARE_TEST_SERVER"));
        else
            ds.setDatabaseFile(path);
        ds.setTableName("t");
        if (paged) ds.setPaging(50, 7);
        ds.open();
        QStringList trace;
        auto step = [&](const QString& name) { trace << snapshot(&ds, name); };
        ds.moveTo(333);
        for (const char* order : {"a", "a DESC", "b DESC, a", "a, b DESC", "b, a DESC", "g DESC, b, a"}) {
            ds.setSort(QString::fromLatin1(order));
            step(QStringLiteral("sort %1").arg(order));
            ds.setFilter("g", 1);
            step(QStringLiteral("sort %1, g = 1").arg(order));
            const bool found = ds.locate("b", QVariant());
            step(QStringLiteral("locate blank b: %1").arg(found));
            ds.setValue("a", 5);
            ds.post();
            step("a := 5");
            ds.clearFilter();
            step("filter off");
        }
        ds.append();
        ds.setValue("b", "b4");
        ds.post();
        step("appended");
        ds.moveTo(10);
        ds.remove();
        step("removed");
        ds.refresh();
        step("refreshed");
        return trace;
    }

private Q_SLOTS:
    void pagedRegisterShowsWhatWholeReadingShows()
    {
        const QStringList whole = registerScenario(false);
        const QStringList paged = registerScenario(true);
        QCOMPARE(paged.size(), whole.size());
        for (int i = 0; i < whole.size(); ++i)
            QCOMPARE(paged[i], whole[i]);
        // The scenario did what it says: the searches found rows and missed one.
        QCOMPARE(whole.last(),
                 QStringLiteral("Запись не найдена!|Вы действительно хотите удалить лекарство? "));
    }

    void renamedMedicineTakesItsAlphabeticalPlace_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("lower case") << "аааа строчными";
        QTest::newRow("ё among е") << "ёлочные иглы";
        QTest::newRow("capital Ё") << "Ёршик";
    }

    // In the paged view the renamed row is placed by counting, not by reading again.
    void renamedMedicineTakesItsAlphabeticalPlace()
    {
        QFETCH(QString, name);
        MedFixture fx;
        startOverDemoRegister(fx);
        MedicineListWindow& list = fx.program().medicineList();
        QCOMPARE(readByPages(fx), QString());
        plat::Dataset* t = fx.medicines();
        list.sortByName();
        t->moveTo(1500);
        const qint64 id = t->rowId();
        rename(fx, name);
        QCOMPARE(t->rowId(), id);
        QCOMPARE(fx.currentName(), name);
        const QModelIndex line = list.grid()->currentIndex();
        QCOMPARE(line.siblingAtColumn(0).data().toString(), name); // the grid's line follows it
        QString previous;
        qint64 previousId = -1;
        for (int i = 0; i < t->recordCount(); ++i) {
            const QString key = alphabeticalKey(t->valueAt(i, "nazvanie").toString());
            const qint64 rowId = t->valueAt(i, "id").toLongLong();
            QVERIFY2(i == 0 || previous < key || (previous == key && previousId < rowId),
                     qPrintable(QStringLiteral("row %1: «%2» after «%3»").arg(i).arg(key, previous)));
            previous = key;
            previousId = rowId;
        }
    }

    void pagedOrderMatchesForBlanksRepeatsAndDirections()
    {
        QTemporaryDir dir;
        const QStringList whole = datasetScenario(dir.path(), false);
        const QStringList paged = datasetScenario(dir.path(), true);
        QCOMPARE(paged.size(), whole.size());
        for (int i = 0; i < whole.size(); ++i)
            QCOMPARE(paged[i], whole[i]);
    }
};

QTEST_MAIN(LargeRegisterTest)
#include "tst_largeregister.moc"
