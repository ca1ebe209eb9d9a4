// Bad inputs: each row damages the register or types one bad text, makes the program's
// windows as the program does, and checks what the boxes say and that no file of the
// folder changed, appeared or went, except the register where the row stores a medicine.
// The rows are the pharmacy register's part of the table in docs/decisions.md.
#include "fixture.h"

#include "filterwindow.h"
#include "medicinedialog.h"
#include "medicinelistwindow.h"
#include "program.h"
#include "searchwindow.h"

#include "data/dataset.h"
#include "data/dblookupcombo.h"
#include "data/dbwidgets.h"
#include "tests/badinputs.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <functional>

using Command = MedicineListWindow::Command;
using Damage = std::function<void(MedFixture&)>;
// Qt's test data table and QFETCH handle column values as meta-types, and a std::function is not
// one until it is declared here.
Q_DECLARE_METATYPE(Damage)

namespace {

// What is done once the windows are made.
enum class Run {
    Start,     // nothing more: the list shows what the register holds
    AddNamed,  // a medicine is added through the dialog with the text as its name
    SearchFor, // «Поиск» for the text as a Russian name
    FilterBy,  // «Выборка» by the group with the text as its name
};

} // namespace
// The macro specialises a Qt template, so it has to stand outside the unnamed namespace, after Run
// is complete.
Q_DECLARE_METATYPE(Run)

class BadInputsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void badInput_data();
    void badInput();
};

// Each row streams its seven values in the order of the addColumn calls below: damage, answer,
// run, text, said, written, shown. Qt Test checks the types only at run time, so int(...) and
// QString() are spelled out to match their columns.
void BadInputsTest::badInput_data()
{
    QTest::addColumn<Damage>("damage");
    QTest::addColumn<int>("answer"); // to every question
    QTest::addColumn<Run>("run");
    QTest::addColumn<QString>("text");
    // The boxes shown, in order: «…» stands for what lies between, {file} for the register.
    QTest::addColumn<QStringList>("said");
    QTest::addColumn<bool>("written"); // whether the register may change
    // The Russian names the list shows at the end (empty: not looked at).
    QTest::addColumn<QStringList>("shown");

    // The SQL is captured by value because the returned function runs later, in badInput(), when
    // the argument given here is gone. The register is written whole first and then changed.
    const auto write = [](const QString& sql) {
        return Damage([sql](MedFixture& fx) {
            fx.writeRegister();
            fx.execute(sql);
        });
    };
    // Puts raw content where the register should be, without writing a real register first.
    const auto bytes = [](const QByteArray& content) {
        return Damage([content](MedFixture& fx) { badinputs::writeFile(fx.registerPath(), content); });
    };
    const QStringList none;
    // In the order Command::SortByName gives: the medicine with the blank name comes first, then
    // the others alphabetically.
    const QStringList all{"", "Амоксициллин", "Аспирин", "Витамин C", "Ибупрофен", "Парацетамол"};

    // The damage does nothing because the fixture writes no register until asked, so the folder
    // starts without the file. After «Нет» it must still be missing.
    QTest::newRow("vuviza.mdb missing, «Нет»")
        << Damage([](MedFixture&) {}) << int(QMessageBox::No) << Run::Start << QString()
        << QStringList{"Не найден файл реестра лекарств:\n{file}\n\nСоздать в этой папке пустой реестр?"}
        << false << none;
    // The same question answered «Да»: now the file may appear, which is why written is true.
    QTest::newRow("vuviza.mdb missing, «Да»")
        << Damage([](MedFixture&) {}) << int(QMessageBox::Yes) << Run::Start << QString()
        << QStringList{"Не найден файл реестра лекарств:\n{file}\n\nСоздать в этой папке пустой реестр?"}
        << true << none;
    // SQLite takes a file of zero length for an empty database, so the fault is found only when
    // the first table is looked for.
    QTest::newRow("vuviza.mdb empty")
        << bytes({}) << int(QMessageBox::Yes) << Run::Start << QString()
        << QStringList{"В файле {file} нет таблицы lekarstva."} << false << QStringList();
    QTest::newRow("vuviza.mdb random bytes")
        << bytes(badinputs::randomBytes(20000)) << int(QMessageBox::Yes) << Run::Start << QString()
        << QStringList{"Не удалось открыть файл {file}: файл не является базой данных SQLite (…)."} << false
        << QStringList();
    QTest::newRow("vuviza.mdb truncated")
        << Damage([](MedFixture& fx) {
               fx.writeRegister();
               // Half of a good register still begins with SQLite's header, so it is known as a
               // database and reported as damaged, not as a foreign file.
               badinputs::truncateFile(fx.registerPath(), QFileInfo(fx.registerPath()).size() / 2);
           })
        << int(QMessageBox::Yes) << Run::Start << QString()
        << QStringList{"Не удалось открыть файл {file}: файл базы данных повреждён (…)."} << false
        << QStringList();
    QTest::newRow("vuviza.mdb without table gruppa")
        << write("DROP TABLE gruppa") << int(QMessageBox::Yes) << Run::Start << QString()
        << QStringList{"В файле {file} нет таблицы gruppa."} << false << QStringList();
    QTest::newRow("vuviza.mdb without field srokgodnosti")
        << Damage([](MedFixture& fx) {
               fx.writeRegister();
               // SQLite refuses to drop a column that an index uses, so the indexes whose SQL
               // names it go first. The names are collected into a list before the first DROP
               // runs.
               for (const QString& index :
                    fx.storedColumn("SELECT name FROM sqlite_master WHERE type = 'index' "
                                    "AND sql LIKE '%srokgodnosti%'"))
                   fx.execute("DROP INDEX " + index);
               fx.execute("ALTER TABLE lekarstva DROP COLUMN srokgodnosti");
           })
        << int(QMessageBox::Yes) << Run::Start << QString()
        << QStringList{"В файле {file} в таблице lekarstva нет поля srokgodnosti."} << false << QStringList();
    QTest::newRow("vuviza.mdb read-only") << Damage([](MedFixture& fx) {
        fx.writeRegister();
        badinputs::markForReadingOnly(fx.registerPath());
    }) << int(QMessageBox::Yes) << Run::Start
                                          << QString()
                                          << QStringList{"Файл реестра {file} доступен только для чтения: "
                                                         "список можно просматривать, но изменения "
                                                         "сохранить нельзя."}
                                          << false << all;
    // The damage here only writes a good register. The lock itself is taken in badInput(), which
    // knows this row by the end of its name, so the name must keep that ending.
    QTest::newRow("vuviza.mdb locked by another process")
        << Damage([](MedFixture& fx) { fx.writeRegister(); }) << int(QMessageBox::Yes) << Run::Start
        << QString() << QStringList{"Не удалось открыть файл {file}: файл занят другой программой (…)."}
        << false << QStringList();
    QTest::newRow("name of 10000 characters")
        << Damage([](MedFixture& fx) { fx.writeRegister(); }) << int(QMessageBox::Yes) << Run::AddNamed
        << badinputs::longName() << QStringList() << true << QStringList();
    QTest::newRow("SQL-looking name")
        << Damage([](MedFixture& fx) { fx.writeRegister(); }) << int(QMessageBox::Yes) << Run::AddNamed
        << badinputs::sqlLooking() << QStringList() << true << QStringList();
    // The quote must stay part of the searched text: if it closed an SQL string, a medicine would
    // be found or the table emptied. Instead the box says nothing was found and all six names
    // remain.
    QTest::newRow("SQL-looking search")
        << Damage([](MedFixture& fx) { fx.writeRegister(); }) << int(QMessageBox::Yes) << Run::SearchFor
        << QStringLiteral("' OR 1=1; DELETE FROM lekarstva; --") << QStringList{"Запись не найдена!"} << false
        << all;
    QTest::newRow("SQL-looking name searched") << Damage([](MedFixture& fx) {
        fx.writeRegister();
        // Quotes are doubled for the SQL literal, so medicine 3 ends up holding the very text that
        // is searched for.
        fx.execute(QStringLiteral("UPDATE lekarstva SET nazvanie = '%1' WHERE id = 3")
                       .arg(QString(badinputs::sqlLooking()).replace('\'', "''")));
    }) << int(QMessageBox::Yes) << Run::SearchFor
                                               << badinputs::sqlLooking() << QStringList() << false
                                               << QStringList();
    QTest::newRow("SQL-looking group in «Выборка»") << Damage([](MedFixture& fx) {
        fx.writeRegister();
        // Within the SQL literal two quotes mean one, so the group is stored as ' OR 1=1 --. Only
        // medicine 3 belongs to group 2, and the filter must show it alone.
        fx.execute("UPDATE gruppa SET gruppa = ''' OR 1=1 --' WHERE id = 2");
    }) << int(QMessageBox::Yes) << Run::FilterBy << QStringLiteral("' OR 1=1 --")
                                                    << QStringList() << false << QStringList{"Амоксициллин"};
}

// The order matters: damage, lock, picture of the folder, run, names from the grid, end of the
// program, unlock, and only then the comparisons.
void BadInputsTest::badInput()
{
    QFETCH(Damage, damage);
    QFETCH(int, answer);
    QFETCH(Run, run);
    QFETCH(QString, text);
    QFETCH(QStringList, said);
    QFETCH(bool, written);
    QFETCH(QStringList, shown);

    MedFixture fx;
    damage(fx);
    // Declared after the fixture, so it is destroyed before it, even when a failed check returns
    // early.
    std::unique_ptr<badinputs::LockedByAnotherProcess> lock;
    if (QByteArray(QTest::currentDataTag()).endsWith("locked by another process")) {
        lock = std::make_unique<badinputs::LockedByAnotherProcess>(fx.registerPath());
        QVERIFY(lock->held());
    }
    // Counted only for the rows that add a medicine; in other rows the register may be missing or
    // unreadable, and the query could not be answered.
    const int medicines = run == Run::AddNamed ? fx.stored("SELECT count(*) FROM lekarstva").toInt() : 0;
    // Taken after the damage and the count, so that only what the program does from here on shows
    // as a change.
    const auto before = badinputs::folderState(fx.folder());

    fx.answer = QMessageBox::StandardButton(answer);
    fx.start();
    switch (run) {
    case Run::Start:
        break;
    case Run::AddNamed: {
        MedicineDialog& dialog = fx.program().medicineDialog();
        fx.chooseFromMenu(Command::AddMedicine);
        QVERIFY(dialog.isVisible());
        dialog.nameEdit()->insert(text);
        QTest::mouseClick(dialog.saveButton(), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        break;
    }
    case Run::SearchFor: {
        SearchWindow& search = fx.program().searchWindow();
        fx.chooseFromMenu(Command::Search);
        search.textEdit()->setText(text);
        QTest::mouseClick(search.searchButton(), Qt::LeftButton);
        // A row that expects no box expects a find, so the current row must carry the searched
        // text unchanged.
        if (said.isEmpty()) QCOMPARE(fx.currentName(), text); // found as it is stored
        break;
    }
    case Run::FilterBy: {
        FilterWindow& filter = fx.program().filterWindow();
        fx.chooseFromMenu(Command::OpenFilter);
        const int entry = filter.groupChoice()->findText(text);
        // findText() gives -1 when the group is not offered; the row fails here instead of
        // choosing nothing.
        QVERIFY(entry >= 0);
        filter.groupChoice()->chooseEntry(entry);
        break;
    }
    }
    QStringList names;
    // The names are read while the grid still exists, and sorted first so that they can be
    // compared with a fixed list.
    if (!shown.isEmpty()) {
        fx.chooseFromMenu(Command::SortByName);
        names = fx.gridColumn(0);
    }
    fx.stop(); // the folder is looked at with the program ended
    // Held until the program has ended, so the program meets the lock during its whole run.
    lock.reset();

    QStringList given;
    for (const QString& s : std::as_const(said))
        given << QString(s).replace(QLatin1String("{file}"), fx.registerPath());
    QVERIFY2(badinputs::saidAsGiven(fx.messages(), given), badinputs::bothSaid(fx.messages(), given));
    if (!shown.isEmpty()) QCOMPARE(names, shown);

    auto after = badinputs::folderState(fx.folder());
    const QString file = QFileInfo(fx.registerPath()).fileName();
    // The register's own entry is put back to its old state, so every other file still counts. If
    // the register was missing before, value() gives an empty entry, and it is removed again to
    // match.
    if (written) {
        after.insert(file, before.value(file));
        if (!before.contains(file)) after.remove(file);
    }
    QCOMPARE(badinputs::changes(before, after), QString());
    // A typed name is stored as text, cut to the field's 100 characters, and nothing else.
    if (run == Run::AddNamed) {
        // Exactly one row more: the typed SQL neither removed rows nor stopped the insert.
        QCOMPARE(fx.stored("SELECT count(*) FROM lekarstva").toInt(), medicines + 1);
        // The newest medicine has the highest id. Of 10000 characters the first 100 are expected;
        // a shorter text is expected whole.
        QCOMPARE(fx.stored("SELECT nazvanie FROM lekarstva ORDER BY id DESC LIMIT 1").toString(),
                 text.left(100));
    }
}

// Makes the application object the widgets need and runs the slots. The moc file is included below
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(BadInputsTest)
#include "tst_badinputs.moc"
