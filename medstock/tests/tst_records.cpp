// The main window's record commands: add, edit and delete through the dialog, the rows the
// dialog's close box leaves pending, the date pickers, and sorting with and without a filter.
#include "fixture.h"

#include "filterwindow.h"
#include "medicinedata.h"
#include "medicinedialog.h"
#include "medicinelistwindow.h"
#include "program.h"

#include "data/dataset.h"
#include "data/dbgrid.h"
#include "data/dblookupcombo.h"
#include "data/dbwidgets.h"

#include <QDateEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include <sqlite3.h>

using Command = MedicineListWindow::Command;
using State = plat::Dataset::State;

namespace {

// Counts what the database holds, not what the grid shows. A row still pending in the dataset is
// left out, so after "Добавить" on six medicines this gives 6 while the grid model has 7 rows.
int storedCount(const MedFixture& fx)
{
    return fx.stored("SELECT count(*) FROM lekarstva").toInt();
}

// Picks a combo entry through chooseEntry, by its exact visible text. findText gives -1 for a text
// that is not in the list. QVERIFY2 then records the failure and returns from this helper alone,
// so the calling test carries on with the choice unchanged.
void chooseByText(plat::DBLookupComboBox* box, const QString& text)
{
    const int index = box->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    box->chooseEntry(index);
}

} // namespace

// Drives the real windows and then checks three views of the same data: the dataset's state, the
// grid, and the database through the fixture's own queries. Each test builds its own MedFixture,
// so no rows, answers or recorded boxes pass between tests. The order inside is fixed:
// writeRegister fills the tables, start brings the program up on them, and only then are windows
// taken from program(). Slots ending in _data feed the slot of the same name, which runs once for
// every row they add.
class RecordsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Follows a new medicine from the menu command to the stored row. Opening the dialog already
    // puts the dataset into Insert, so the pending row is in the grid before anything is typed.
    void addThroughTheDialog()
    {
        MedFixture fx;
        fx.writeRegister();
        fx.start();
        MedicineListWindow& list = fx.program().medicineList();
        MedicineDialog& dialog = fx.program().medicineDialog();
        fx.chooseFromMenu(Command::AddMedicine);
        QVERIFY(dialog.isVisible());
        // The state is checked before typing, because the dialog's fields edit the dataset's
        // current row. Record numbers count from 0: the six stored medicines are 0 to 5, so the
        // new row is 6.
        QCOMPARE(fx.medicines()->state(), State::Insert);
        QCOMPARE(fx.medicines()->recNo(), 6); // the grid shows the new row, after the others
        QCOMPARE(list.grid()->model()->headerData(6, Qt::Vertical).toString(), QStringLiteral("*"));
        QVERIFY(dialog.nameEdit()->text().isEmpty());
        // Index -1 means that no maker is chosen, so the new row starts without one and not with
        // the first in the list.
        QCOMPARE(dialog.makerChoice()->currentIndex(), -1);

        typeText(dialog.nameEdit(), QStringLiteral("Нафтизин"));
        typeText(dialog.latinNameEdit(), QStringLiteral("Naphazolinum"));
        chooseByText(dialog.makerChoice(), QStringLiteral("Уральский химико-фармацевтический завод"));
        chooseByText(dialog.groupChoice(), QStringLiteral("Витамины"));
        dialog.madePicker()->setDate(QDate(2024, 2, 29));
        dialog.expiryPicker()->setDate(QDate(2027, 2, 28));
        QTest::mouseClick(dialog.saveButton(), Qt::LeftButton);

        QVERIFY(fx.boxes.isEmpty());
        QVERIFY(!dialog.isVisible());
        QCOMPARE(fx.medicines()->state(), State::Browse);
        QCOMPARE(fx.currentName(), QStringLiteral("Нафтизин"));
        // Joining with || gives NULL as soon as one part is NULL, so this single string also
        // proves that all six fields were written. The group and maker come back as the keys 3 and
        // 2, not as the names chosen in the lists, and the dates as ISO text.
        QCOMPARE(fx.storedColumn(
                     "SELECT nazvanie || '|' || latinskoenazvanie || '|' || gruppa || '|' || "
                     "proizvoditel || '|' || dataizg || '|' || srokgodnosti FROM lekarstva WHERE id = 7"),
                 QStringList("Нафтизин|Naphazolinum|3|2|2024-02-29|2027-02-28"));
        // The grid shows the maker's name cut to its first 20 characters: "Уральский " is 10,
        // "химико-" brings it to 17 and "фар" to 20. The dialog's list shows the same name in
        // full.
        QCOMPARE(fx.gridColumn(5).last(), QStringLiteral("Уральский химико-фар"));
    }

    // One fixture is carried through four steps, and their order matters: the dates saved for
    // Парацетамол in the second step are the ones the last step expects to find when adding.
    void editShowsTheMedicinesDates()
    {
        MedFixture fx;
        fx.writeRegister();
        fx.start();
        MedicineListWindow& list = fx.program().medicineList();
        MedicineDialog& dialog = fx.program().medicineDialog();
        fx.medicines()->moveTo(1); // Аспирин, 2019-01-10 .. 2024-01-10
        fx.chooseFromMenu(Command::EditMedicine);
        QCOMPARE(fx.medicines()->state(), State::Edit);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Изменение"));
        QCOMPARE(dialog.nameEdit()->text(), QStringLiteral("Аспирин"));
        QCOMPARE(dialog.makerChoice()->currentText(),
                 QStringLiteral("Уральский химико-фармацевтический завод"));
        QCOMPARE(dialog.groupChoice()->currentText(), QStringLiteral("Анальгетики"));
        QCOMPARE(dialog.madePicker()->date(), QDate(2019, 1, 10));
        QCOMPARE(dialog.expiryPicker()->date(), QDate(2024, 1, 10));
        // Renaming alone keeps both dates.
        dialog.latinNameEdit()->selectAll();
        typeText(dialog.latinNameEdit(), QStringLiteral("Aspirinum"));
        dialog.save();
        // The pickers were not touched, so saving must give back the same two dates while the
        // Latin name alone changes.
        QCOMPARE(fx.storedColumn("SELECT latinskoenazvanie || '|' || dataizg || '|' || srokgodnosti "
                                 "FROM lekarstva WHERE id = 2"),
                 QStringList("Aspirinum|2019-01-10|2024-01-10"));

        // A changed date is written; the other stays.
        fx.medicines()->moveTo(0); // Парацетамол, 2020-05-01 .. 2023-05-01
        list.editMedicine();
        QCOMPARE(dialog.madePicker()->date(), QDate(2020, 5, 1));
        // Only the expiry picker is moved. The stored pair must become 2020-05-01 and 2026-01-31,
        // which shows that the two dates are handled separately.
        dialog.expiryPicker()->setDate(QDate(2026, 1, 31));
        dialog.save();
        QCOMPARE(fx.storedColumn("SELECT dataizg || '|' || srokgodnosti FROM lekarstva WHERE id = 1"),
                 QStringList("2020-05-01|2026-01-31"));

        // Blank dates stay blank unless chosen.
        fx.medicines()->moveTo(5); // Tinctura, no dates
        list.editMedicine();
        dialog.nameEdit()->selectAll();
        typeText(dialog.nameEdit(), QStringLiteral("Настойка"));
        dialog.save();
        // coalesce turns a NULL into '-', so "--" means that both dates are still NULL. An empty
        // string in either field would give a shorter result and fail, as would a date copied from
        // a picker.
        QCOMPARE(
            fx.storedColumn("SELECT coalesce(dataizg, '-') || coalesce(srokgodnosti, '-') FROM lekarstva "
                            "WHERE id = 6"),
            QStringList("--"));

        // Adding starts from the dates saved last, under its own title.
        list.addMedicine();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Добавление"));
        // These are the dates saved for Парацетамол. The save of the undated medicine in between
        // wrote no dates and did not disturb them.
        QCOMPARE(dialog.madePicker()->date(), QDate(2020, 5, 1));
        QCOMPARE(dialog.expiryPicker()->date(), QDate(2026, 1, 31));
        QVERIFY(fx.boxes.isEmpty());
    }

    // The typed dates exist in the calendar; it is the year that gets them refused. One row aims
    // at the expiry picker and two at the date made, so the message is checked for both fields.
    void impossibleDatesAreRefused_data()
    {
        QTest::addColumn<bool>("expiry"); // which picker is typed into
        QTest::addColumn<QString>("typed");
        QTest::newRow("year 3000") << true << "31.12.3000";
        QTest::newRow("year 1850") << false << "01.01.1850";
        QTest::newRow("year 0999") << false << "20.04.0999";
    }

    // Types a date key by key, as a user would, then checks that saving is refused with one
    // message, that the dialog stays open with the typed text, and that the stored dates are
    // untouched.
    void impossibleDatesAreRefused()
    {
        QFETCH(bool, expiry);
        QFETCH(QString, typed);
        MedFixture fx;
        fx.writeRegister();
        fx.start();
        MedicineListWindow& list = fx.program().medicineList();
        MedicineDialog& dialog = fx.program().medicineDialog();
        fx.medicines()->moveTo(1);
        list.editMedicine();
        QDateEdit* picker = expiry ? dialog.expiryPicker() : dialog.madePicker();
        picker->setFocus();
        // Typing has to begin in the day section, since the digits are sent as one run:
        // "31.12.3000" goes in as 31123000 and fills day, month and year in turn. Starting in
        // another section would scatter them.
        picker->setSelectedSection(QDateTimeEdit::DaySection);
        // Digits only: each full section moves on to the next by itself.
        QTest::keyClicks(picker, QString(typed).remove(QLatin1Char('.')));
        // Leaving the field keeps what was typed.
        dialog.nameEdit()->setFocus();
        // The text must survive the loss of focus unaltered. If the picker corrected it on
        // leaving, the save below would meet a different date and there would be nothing to
        // refuse.
        QCOMPARE(picker->text(), typed);
        QTest::mouseClick(dialog.saveButton(), Qt::LeftButton);
        QCOMPARE(fx.boxes.size(), 1);
        // The message must quote the date as typed and name the field it belongs to, so that the
        // user can tell which of the two pickers to correct.
        QVERIFY2(fx.boxes[0].text.contains(typed), qPrintable(fx.boxes[0].text));
        QVERIFY2(fx.boxes[0].text.contains(expiry ? QStringLiteral("Срок годности")
                                                  : QStringLiteral("Дата изготовления")),
                 qPrintable(fx.boxes[0].text));
        QVERIFY(dialog.isVisible());
        QCOMPARE(picker->text(), typed);
        // The refusal comes before anything is written: both dates are still the ones the row
        // started with, including the one whose picker was not touched.
        QCOMPARE(fx.storedColumn("SELECT dataizg || '|' || srokgodnosti FROM lekarstva WHERE id = 2"),
                 QStringList("2019-01-10|2024-01-10"));
    }

    // Enter has two meanings in this dialog. In an open list it takes the highlighted entry; with
    // the list closed it saves. The test sends both in turn and reads the database after each.
    void enterInAnOpenListChoosesTheEntry()
    {
        MedFixture fx;
        fx.writeRegister();
        fx.start();
        MedicineListWindow& list = fx.program().medicineList();
        MedicineDialog& dialog = fx.program().medicineDialog();
        fx.medicines()->moveTo(0); // Парацетамол, group Анальгетики
        list.editMedicine();
        dialog.activateWindow();
        // Keyboard focus only takes effect in the active window, so the test waits for activation
        // before it focuses the list and opens it.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        plat::DBLookupComboBox* groups = dialog.groupChoice();
        groups->setFocus();
        groups->showPopup();
        // Opening and closing the popup may take a few turns of the event loop, so both are polled
        // with QTRY_VERIFY and not checked once.
        QTRY_VERIFY(groups->view()->isVisible());
        const int wanted = groups->findText(QStringLiteral("Витамины"));
        // This moves the highlight inside the open list without choosing anything. The choice is
        // made by the Enter sent to the view, which holds the keyboard while the popup is open.
        groups->view()->setCurrentIndex(groups->model()->index(wanted, 0));
        QTest::keyClick(groups->view(), Qt::Key_Return);
        QTRY_VERIFY(!groups->view()->isVisible());
        QCOMPARE(groups->currentText(), QStringLiteral("Витамины"));
        QVERIFY(dialog.isVisible());
        QCOMPARE(fx.medicines()->state(), State::Edit);
        // The database still has group 1 although the combo already shows "Витамины": the choice
        // sits in the pending edit until the save below turns it into 3.
        QCOMPARE(fx.stored("SELECT gruppa FROM lekarstva WHERE id = 1").toInt(), 1);
        // Enter with the list closed saves.
        QTest::keyClick(groups, Qt::Key_Return);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(fx.stored("SELECT gruppa FROM lekarstva WHERE id = 1").toInt(), 3);
    }

    // Walks Qt's focus chain and does not send Tab keys, because a date picker uses Tab to step
    // through its own sections first.
    void tabGoesDownTheDialog()
    {
        MedFixture fx;
        fx.writeRegister();
        fx.start();
        MedicineListWindow& list = fx.program().medicineList();
        MedicineDialog& dialog = fx.program().medicineDialog();
        list.editMedicine();
        // The expected order from top to bottom. It serves both as the filter for the walk and as
        // the result, so a field added to the dialog has to be put here at its place to be
        // checked.
        const QList<QWidget*> onScreen{dialog.nameEdit(),     dialog.latinNameEdit(), dialog.madePicker(),
                                       dialog.expiryPicker(), dialog.makerChoice(),   dialog.groupChoice(),
                                       dialog.saveButton()};
        // The order Tab takes (a date picker's own Tab steps through day, month and year first).
        QList<QWidget*> chain;
        QWidget* w = dialog.nameEdit();
        // The focus chain is a ring that also runs through inner widgets such as the editors
        // inside the pickers. Starting and stopping at the name field gives one full turn, and
        // widgets outside the list are skipped.
        do {
            if (onScreen.contains(w) && !chain.contains(w)) chain << w;
            w = w->nextInFocusChain();
        } while (w != dialog.nameEdit());
        QCOMPARE(chain, onScreen);
    }

    // Covers what becomes of a row after the dialog's close box, which neither stores nor cancels
    // it. The next command decides: an empty new row is dropped, a row with something typed is
    // stored, and "Изменить" goes back to it. The steps build on each other, so the counts hold
    // only in this order.
    void closeBoxLeavesTheRowPending()
    {
        MedFixture fx;
        fx.writeRegister();
        fx.start();
        MedicineListWindow& list = fx.program().medicineList();
        MedicineDialog& dialog = fx.program().medicineDialog();
        // Nothing typed: the next "Добавить" drops the empty row.
        list.addMedicine();
        dialog.close();
        QCOMPARE(fx.medicines()->state(), State::Insert);
        // Six stored rows and the pending one.
        QCOMPARE(list.grid()->model()->rowCount(), 7);
        // The first empty row goes and a fresh one takes its place, so the grid stays at 7 rows.
        // Had the empty row been stored, the counts would be 7 in the table and 8 in the grid.
        list.addMedicine();
        QCOMPARE(storedCount(fx), 6);
        QCOMPARE(list.grid()->model()->rowCount(), 7);

        // A name typed: "Изменить" reopens the same pending row...
        typeText(dialog.nameEdit(), QStringLiteral("Йод"));
        dialog.close();
        list.editMedicine();
        // The state is still Insert, not Edit: the command found a pending row and showed it again
        // without starting an edit of a stored medicine.
        QCOMPARE(fx.medicines()->state(), State::Insert);
        QCOMPARE(dialog.nameEdit()->text(), QStringLiteral("Йод"));
        dialog.close();
        // ...and the next "Добавить" stores it as it is, dates empty.
        list.addMedicine();
        QCOMPARE(storedCount(fx), 7);
        // The dates are NULL because the pickers' values reach the row only through the dialog's
        // save. A row stored by a later command takes just what was typed into the bound fields.
        QCOMPARE(
            fx.storedColumn("SELECT coalesce(dataizg, '-') || coalesce(srokgodnosti, '-') FROM lekarstva "
                            "WHERE nazvanie = 'Йод'"),
            QStringList("--"));
        dialog.close();

        // An edit left pending by the close box is stored by the next "Добавить" when a
        // field changed; an untouched one changes nothing.
        fx.medicines()->moveTo(2);
        list.editMedicine();
        dialog.nameEdit()->selectAll();
        typeText(dialog.nameEdit(), QStringLiteral("Амоксиклав"));
        dialog.close();
        QCOMPARE(fx.medicines()->state(), State::Edit);
        // The row header shows a pencil while an edit is pending and "*" for a new row, so the
        // mark tells the user which row is not stored yet.
        QCOMPARE(list.grid()->model()->headerData(2, Qt::Vertical).toString(), QStringLiteral("✎"));
        list.addMedicine();
        dialog.close();
        QCOMPARE(fx.stored("SELECT nazvanie FROM lekarstva WHERE id = 3").toString(),
                 QStringLiteral("Амоксиклав"));
        // The dialog showed this date when the row was opened. It must come through the indirect
        // store unchanged, with only the name replaced.
        QCOMPARE(fx.stored("SELECT dataizg FROM lekarstva WHERE id = 3").toString(),
                 QStringLiteral("2021-03-15"));
        fx.medicines()->moveTo(3);
        list.editMedicine();
        dialog.close();
        list.addMedicine();
        dialog.close();
        QCOMPARE(fx.stored("SELECT dataizg FROM lekarstva WHERE id = 4").toString(),
                 QStringLiteral("2018-11-20"));
        // Seven is the six original medicines and Йод. The edits replaced rows in place, and the
        // empty rows started along the way added nothing.
        QCOMPARE(storedCount(fx), 7);

        // "Сохранить" stores a pending row with the pickers' dates.
        list.editMedicine();
        // The command above found the empty new row still pending from the last "Добавить", so
        // this name goes into that row and not into a stored medicine.
        typeText(dialog.nameEdit(), QStringLiteral("Зелёнка"));
        dialog.close();
        list.editMedicine();
        dialog.save();
        // The saved date is neither 2021-03-15 nor 2018-11-20, the dates of the two medicines
        // edited above. Viewing a row's dates does not make them the starting dates for a new one,
        // and nothing in this test had been saved through the dialog before.
        QCOMPARE(fx.stored("SELECT dataizg FROM lekarstva WHERE nazvanie = 'Зелёнка'").toString(),
                 QStringLiteral("2008-04-20"));
        QVERIFY(fx.boxes.isEmpty());
    }

    // With no row to edit, "Изменить" starts a new one. Without this the dialog would open on no
    // record and the typed name would have nowhere to go.
    void editOnAnEmptyTableAdds()
    {
        MedFixture fx;
        fx.writeRegister({});
        fx.start();
        MedicineListWindow& list = fx.program().medicineList();
        MedicineDialog& dialog = fx.program().medicineDialog();
        list.editMedicine();
        QCOMPARE(fx.medicines()->state(), State::Insert);
        typeText(dialog.nameEdit(), QStringLiteral("Йод"));
        dialog.save();
        QCOMPARE(fx.storedColumn("SELECT nazvanie FROM lekarstva"), QStringList("Йод"));
    }

    // The "<null>" entry is the sixth medicine, which has no Russian name; the query below puts
    // that text in place of NULL so that the row still shows in the comparison.
    void deleteAsks_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("remaining");
        QTest::newRow("yes") << int(QMessageBox::Yes)
                             << QStringList(
                                    {"Парацетамол", "Амоксициллин", "Витамин C", "Ибупрофен", "<null>"});
        QTest::newRow("no") << int(QMessageBox::No)
                            << QStringList({"Парацетамол", "Аспирин", "Амоксициллин", "Витамин C",
                                            "Ибупрофен", "<null>"});
    }

    void deleteAsks()
    {
        QFETCH(int, answer);
        QFETCH(QStringList, remaining);
        MedFixture fx;
        fx.writeRegister();
        fx.start();
        MedicineListWindow& list = fx.program().medicineList();
        // The reply has to be set before the command, since the question is asked and answered
        // while chooseFromMenu is still running.
        fx.answer = static_cast<QMessageBox::StandardButton>(answer);
        fx.medicines()->moveTo(1);
        fx.chooseFromMenu(Command::DeleteMedicine);
        QCOMPARE(fx.boxes.size(), 1);
        QCOMPARE(fx.boxes[0].text, QStringLiteral("Вы действительно хотите удалить лекарство? "));
        QCOMPARE(fx.boxes[0].caption, QStringLiteral("Внимание!"));
        QCOMPARE(fx.boxes[0].icon, QMessageBox::Question);
        QCOMPARE(fx.boxes[0].buttons, QMessageBox::StandardButtons(QMessageBox::Yes | QMessageBox::No));
        QCOMPARE(fx.storedColumn("SELECT coalesce(nazvanie, '<null>') FROM lekarstva ORDER BY id"),
                 remaining);
        // The row after the deleted one becomes current.
        QCOMPARE(fx.currentName(),
                 answer == QMessageBox::Yes ? QStringLiteral("Амоксициллин") : QStringLiteral("Аспирин"));
        QCOMPARE(list.grid()->model()->rowCount(), remaining.size());
    }

    // The question has the same wording for a pending row as for a stored one, but "Да" here only
    // cancels the insert and must not reach the table.
    void deleteOnAPendingNewRow_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("yes drops the new row") << int(QMessageBox::Yes);
        QTest::newRow("no keeps it waiting") << int(QMessageBox::No);
    }

    void deleteOnAPendingNewRow()
    {
        QFETCH(int, answer);
        MedFixture fx;
        fx.writeRegister();
        fx.start();
        MedicineListWindow& list = fx.program().medicineList();
        MedicineDialog& dialog = fx.program().medicineDialog();
        // This place matters later: cancelling a new row returns to the medicine that was current
        // before it, so the test starts away from the first row to tell a real return from a jump
        // to the top.
        fx.medicines()->moveTo(2); // Амоксициллин
        list.addMedicine();
        typeText(dialog.nameEdit(), QStringLiteral("Йод"));
        dialog.close();
        fx.answer = static_cast<QMessageBox::StandardButton>(answer);
        fx.chooseFromMenu(Command::DeleteMedicine);
        QCOMPARE(fx.messages(), QStringList("Вы действительно хотите удалить лекарство? "));
        // No stored medicine is deleted either way.
        QCOMPARE(storedCount(fx), 6);
        // The command must not store the pending row before asking, as other commands do. Йод is
        // therefore missing from the table after either answer.
        QCOMPARE(fx.stored("SELECT count(*) FROM lekarstva WHERE nazvanie = 'Йод'").toInt(), 0);
        if (answer == QMessageBox::Yes) {
            QCOMPARE(fx.medicines()->state(), State::Browse);
            QCOMPARE(list.grid()->model()->rowCount(), 6);
            QCOMPARE(fx.currentName(), QStringLiteral("Амоксициллин"));
        } else {
            // After "Нет" the row is still in Insert with its typed name, ready to be reopened or
            // stored by a later command.
            QCOMPARE(fx.medicines()->state(), State::Insert);
            QCOMPARE(fx.currentName(), QStringLiteral("Йод"));
        }
    }

    // The question is asked even with nothing to delete, and the refusal follows as a second box.
    // The dataset must end in Browse, with no half-started operation left behind.
    void deleteFromAnEmptyTable()
    {
        MedFixture fx;
        fx.writeRegister({});
        fx.start();
        fx.chooseFromMenu(Command::DeleteMedicine);
        QCOMPARE(fx.messages(), QStringList({"Вы действительно хотите удалить лекарство? ",
                                             "Таблица lekarstva пуста: удалять нечего."}));
        QCOMPARE(fx.medicines()->state(), State::Browse);
        QCOMPARE(storedCount(fx), 0);
    }

    // An empty view is not an empty table. With six medicines stored and a filter that matches
    // none, the refusal must speak of the selection, and the filter must stay on.
    void deleteOnAFilterShowingNone()
    {
        MedFixture fx;
        fx.writeRegister();
        fx.start();
        MedicineListWindow& list = fx.program().medicineList();
        FilterWindow& filterWindow = fx.program().filterWindow();
        list.openFilter();
        // Choosing the group applies the filter at once; no further button is pressed before the
        // grid is read.
        chooseByText(filterWindow.groupChoice(), QStringLiteral("Вакцины")); // no medicine
        QCOMPARE(fx.gridColumn(0), QStringList());
        fx.chooseFromMenu(Command::DeleteMedicine);
        QCOMPARE(fx.messages().size(), 2);
        QVERIFY2(!fx.messages().last().contains(QStringLiteral("пуста")), qPrintable(fx.messages().last()));
        QVERIFY2(fx.messages().last().contains(QStringLiteral("Выборка не показывает ни одного лекарства")),
                 qPrintable(fx.messages().last()));
        QCOMPARE(storedCount(fx), 6);
        QVERIFY(fx.medicines()->isFiltered());
    }

    // A failed save must lose nothing: the dialog stays open, the row stays in Insert with its
    // text, and the same button works once the obstacle is gone.
    void refusedStoreKeepsTheDialogAndTheRow()
    {
        if (MedFixture::onServer()) QSKIP("holds the file with an SQLite lock");
        MedFixture fx;
        fx.writeRegister();
        fx.start();
        MedicineListWindow& list = fx.program().medicineList();
        MedicineDialog& dialog = fx.program().medicineDialog();
        list.addMedicine();
        typeText(dialog.nameEdit(), QStringLiteral("Йод"));
        // Another program holds the register for writing.
        sqlite3* other = nullptr;
        sqlite3_open(fx.registerPath().toUtf8().constData(), &other);
        // An exclusive transaction on a second connection keeps other connections from writing, so
        // the save meets a busy file. It lasts until the ROLLBACK below, which must come before
        // the second attempt.
        sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
        QTest::mouseClick(dialog.saveButton(), Qt::LeftButton);
        QCOMPARE(fx.boxes.size(), 1);
        QVERIFY2(fx.boxes[0].text.contains(QStringLiteral("файл занят другой программой")),
                 qPrintable(fx.boxes[0].text));
        QVERIFY2(fx.boxes[0].text.contains(fx.registerPath()), qPrintable(fx.boxes[0].text));
        QVERIFY(dialog.isVisible());
        QCOMPARE(fx.medicines()->state(), State::Insert);
        QCOMPARE(dialog.nameEdit()->text(), QStringLiteral("Йод"));
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);

        // The same click as before, with nothing retyped. A count of exactly 1 shows that the
        // refused attempt left no row of its own.
        QTest::mouseClick(dialog.saveButton(), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(fx.stored("SELECT count(*) FROM lekarstva WHERE nazvanie = 'Йод'").toInt(), 1);
    }

    void rowThatCannotBeStoredCanBeDropped_data()
    {
        QTest::addColumn<bool>("drop");
        QTest::newRow("dropped") << true;
        QTest::newRow("kept") << false;
    }

    // A pending edit has lost its row in the database. Clicking another line forces the store,
    // which fails, and the program offers to drop the edit. "Да" frees the user to move on; "Нет"
    // keeps both the edit and the place in the list.
    void rowThatCannotBeStoredCanBeDropped()
    {
        QFETCH(bool, drop);
        MedFixture fx;
        fx.writeRegister();
        fx.start();
        MedicineListWindow& list = fx.program().medicineList();
        MedicineDialog& dialog = fx.program().medicineDialog();
        // The list must be on screen because the test clicks at a position, and the rows need
        // their real geometry for that.
        list.show();
        fx.medicines()->moveTo(1); // Аспирин
        list.editMedicine();
        dialog.nameEdit()->selectAll();
        typeText(dialog.nameEdit(), QStringLiteral("Аспирин форте"));
        dialog.close();                                   // left pending
        fx.execute("DELETE FROM lekarstva WHERE id = 2"); // by another copy
        // Set before the click, since the box appears while the click is being handled.
        fx.answer = drop ? QMessageBox::Yes : QMessageBox::No;

        QTableView* grid = list.grid();
        // Row 3 is Витамин C. The rectangle is in viewport coordinates, so the click has to be
        // sent to the viewport and not to the grid itself. It is taken before the click, while all
        // six lines are still shown.
        const QRect line = grid->visualRect(grid->model()->index(3, 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, line.center());
        // Kept, the command then stops with the failure itself.
        QCOMPARE(fx.boxes.size(), drop ? 1 : 2);
        QVERIFY2(fx.boxes[0].text.contains(QStringLiteral("удалена другой программой")),
                 qPrintable(fx.boxes[0].text));
        QVERIFY2(fx.boxes[0].text.contains(QStringLiteral("«Аспирин форте»")), qPrintable(fx.boxes[0].text));
        QCOMPARE(fx.boxes[0].buttons, QMessageBox::StandardButtons(QMessageBox::Yes | QMessageBox::No));
        if (drop) {
            QCOMPARE(fx.medicines()->state(), State::Browse);
            // The move the user asked for goes through once the edit is dropped. The name is
            // checked again after the list is refreshed, because the rows below the deleted one
            // shift up by one.
            QCOMPARE(fx.currentName(), QStringLiteral("Витамин C"));
            // The deleted row leaves the list.
            QTRY_COMPARE(fx.gridColumn(0),
                         QStringList({"Парацетамол", "Амоксициллин", "Витамин C", "Ибупрофен", ""}));
            QCOMPARE(fx.currentName(), QStringLiteral("Витамин C"));
            // Later commands have nothing left to retry.
            fx.chooseFromMenu(Command::SortByName);
            QCOMPARE(fx.boxes.size(), 1);
        } else {
            QCOMPARE(fx.medicines()->state(), State::Edit);
            QCOMPARE(fx.medicines()->recNo(), 1);
            // The highlight stays with the current row, not the line clicked.
            QTRY_COMPARE(grid->selectionModel()->selectedRows().size(), 1);
            QTRY_COMPARE(grid->selectionModel()->selectedRows().first().row(), 1);
            QCOMPARE(grid->currentIndex().row(), 1);
        }
        // Six medicines less the one deleted from outside. Neither answer may bring that row back
        // under its new name.
        QCOMPARE(storedCount(fx), 5);
    }

    void changeByAnotherCopyIsAsked_data()
    {
        QTest::addColumn<bool>("writeMine");
        QTest::addColumn<QString>("stored");
        QTest::newRow("write mine") << true << "Мой";
        QTest::newRow("keep theirs") << false << "Их";
    }

    // Two copies change the same name. The program asks with the old value, the other copy's and
    // its own, and the answer settles that field only; a field changed by just one side is merged
    // without a question.
    void changeByAnotherCopyIsAsked()
    {
        QFETCH(bool, writeMine);
        QFETCH(QString, stored);
        MedFixture fx;
        fx.writeRegister();
        fx.start();
        MedicineListWindow& list = fx.program().medicineList();
        MedicineDialog& dialog = fx.program().medicineDialog();
        fx.medicines()->moveTo(0); // Парацетамол
        list.editMedicine();
        dialog.nameEdit()->selectAll();
        typeText(dialog.nameEdit(), QStringLiteral("Мой"));
        // Another copy changes the same field, and one this copy leaves alone.
        fx.execute("UPDATE lekarstva SET nazvanie = 'Их', latinskoenazvanie = 'Alia' WHERE id = 1");
        fx.answer = writeMine ? QMessageBox::Yes : QMessageBox::No;
        QTest::mouseClick(dialog.saveButton(), Qt::LeftButton);
        QCOMPARE(fx.boxes.size(), 1);
        const QString asked = fx.boxes[0].text;
        QVERIFY2(asked.contains(QStringLiteral("другой копией")), qPrintable(asked));
        QVERIFY2(asked.contains(
                     QStringLiteral("Название: было «Парацетамол», другая копия записала «Их», у вас «Мой»")),
                 qPrintable(asked));
        // The Latin name was changed by the other copy alone, so it is no conflict and must not
        // clutter the question.
        QVERIFY2(!asked.contains(QStringLiteral("Латинское")), qPrintable(asked));
        QVERIFY(!dialog.isVisible());
        QCOMPARE(fx.medicines()->state(), State::Browse);
        // "Да" gives "Мой|Alia|2020-05-01" and "Нет" gives "Их|Alia|2020-05-01". Alia survives
        // both ways, so the save does not write back the stale Latin name that the dialog was
        // showing.
        QCOMPARE(
            fx.storedColumn("SELECT nazvanie || '|' || latinskoenazvanie || '|' || dataizg FROM lekarstva "
                            "WHERE id = 1"),
            QStringList(stored + "|Alia|2020-05-01"));
        // The grid must show the merged row, with the Latin name that was never typed in this
        // copy.
        QCOMPARE(fx.gridColumn(0).first(), stored);
        QCOMPARE(fx.gridColumn(1).first(), QStringLiteral("Alia"));

        // A store without anyone else's change asks nothing.
        list.editMedicine();
        dialog.nameEdit()->selectAll();
        typeText(dialog.nameEdit(), QStringLiteral("Снова"));
        dialog.save();
        QCOMPARE(fx.boxes.size(), 1);
        QCOMPARE(fx.stored("SELECT nazvanie FROM lekarstva WHERE id = 1").toString(),
                 QStringLiteral("Снова"));
    }

    // "Показать все" reads the lookup tables again as well as the medicines. Otherwise the new
    // medicine would appear with no name for its group, and the filter window could not offer that
    // group.
    void showAllReadsWhatOtherCopiesAdded()
    {
        MedFixture fx;
        fx.writeRegister();
        fx.start();
        FilterWindow& filterWindow = fx.program().filterWindow();
        // The medicine refers to group 5, the key the group inserted just before it receives; the
        // check of the group column below relies on that.
        fx.execute("INSERT INTO gruppa (gruppa) VALUES ('Сиропы');"
                   "INSERT INTO lekarstva (nazvanie, gruppa) VALUES ('Из другой копии', 5)");
        fx.chooseFromMenu(Command::ShowAll);
        QCOMPARE(fx.gridColumn(0).size(), 7);
        QCOMPARE(fx.gridColumn(0).last(), QStringLiteral("Из другой копии"));
        QCOMPARE(fx.gridColumn(2).last(), QStringLiteral("Сиропы"));
        QVERIFY(filterWindow.groupChoice()->findText(QStringLiteral("Сиропы")) >= 0);
        QVERIFY(fx.boxes.isEmpty());
    }

    void namesAreKeptWithinTheirFields()
    {
        if (MedFixture::onServer()) QSKIP("a server keeps no name longer than its field");
        MedFixture fx;
        // The single row gets id 1, which the last query uses to leave it out.
        fx.writeRegister({{{"nazvanie", QString(10000, QLatin1Char('x'))}, {"latinskoenazvanie", "Longum"}}});
        fx.start();
        MedicineListWindow& list = fx.program().medicineList();
        MedicineDialog& dialog = fx.program().medicineDialog();
        // A name of 10,000 characters stored by another tool shows and can be edited.
        QCOMPARE(fx.gridColumn(0).first().size(), 10000);
        list.editMedicine();
        dialog.nameEdit()->selectAll();
        // insert puts the whole text in at once, and the line edit cuts it at its maximum length
        // of 100. The letter takes two bytes in UTF-8, so the stored length of 100 also shows that
        // the limit counts characters and not bytes.
        dialog.nameEdit()->insert(QString(10000, QChar(0x0416)));
        QCOMPARE(dialog.nameEdit()->text().size(), 100);
        dialog.save();
        QCOMPARE(fx.stored("SELECT length(nazvanie) FROM lekarstva").toInt(), 100);
        // Another copy of the program stored meanwhile: its rows are kept.
        fx.execute("INSERT INTO lekarstva (nazvanie) VALUES ('Из другой копии')");
        list.addMedicine();
        typeText(dialog.nameEdit(), QStringLiteral("Своё"));
        dialog.save();
        QCOMPARE(fx.storedColumn("SELECT nazvanie FROM lekarstva WHERE id > 1 ORDER BY id"),
                 QStringList({"Из другой копии", "Своё"}));
    }

    // The names are listed in the order the grid must show. The empty string is the medicine
    // without a Russian name: it comes first by name and by either date, where its value is NULL,
    // and last by Latin name, where it has one.
    void sorting_data()
    {
        QTest::addColumn<Command>("command");
        QTest::addColumn<bool>("filtered"); // group 1 only
        QTest::addColumn<QStringList>("names");

        QTest::newRow("русский") << Command::SortByName << false
                                 << QStringList({"", "Амоксициллин", "Аспирин", "Витамин C", "Ибупрофен",
                                                 "Парацетамол"});
        QTest::newRow("латынь") << Command::SortByLatinName << false
                                << QStringList({"Аспирин", "Витамин C", "Амоксициллин", "Ибупрофен",
                                                "Парацетамол", ""});
        QTest::newRow("дата изготовления")
            << Command::SortByDateMade << false
            << QStringList({"", "Витамин C", "Аспирин", "Парацетамол", "Амоксициллин", "Ибупрофен"});
        QTest::newRow("годен до") << Command::SortByExpiry << false
                                  << QStringList({"", "Ибупрофен", "Амоксициллин", "Парацетамол", "Аспирин",
                                                  "Витамин C"});
        QTest::newRow("русский, group 1")
            << Command::SortByName << true << QStringList({"Аспирин", "Ибупрофен", "Парацетамол"});
        QTest::newRow("латынь, group 1")
            << Command::SortByLatinName << true << QStringList({"Аспирин", "Ибупрофен", "Парацетамол"});
        QTest::newRow("дата изготовления, group 1")
            << Command::SortByDateMade << true << QStringList({"Аспирин", "Парацетамол", "Ибупрофен"});
        QTest::newRow("годен до, group 1")
            << Command::SortByExpiry << true << QStringList({"Ибупрофен", "Парацетамол", "Аспирин"});
    }

    // Checks the order, and also that sorting moves the rows without moving the user: the current
    // medicine, the highlight and the filter are the same afterwards.
    void sorting()
    {
        QFETCH(Command, command);
        QFETCH(bool, filtered);
        QFETCH(QStringList, names);
        MedFixture fx;
        fx.writeRegister();
        fx.start();
        MedicineListWindow& list = fx.program().medicineList();
        FilterWindow& filterWindow = fx.program().filterWindow();
        if (filtered) {
            list.openFilter();
            chooseByText(filterWindow.groupChoice(), QStringLiteral("Анальгетики"));
        }
        // Index 1 is Аспирин in both cases: the full list starts Парацетамол, Аспирин, and group 1
        // alone is Парацетамол, Аспирин, Ибупрофен.
        fx.medicines()->moveTo(1); // Аспирин stays current through the sort
        fx.chooseFromMenu(command);
        QCOMPARE(fx.gridColumn(0), names);
        QCOMPARE(fx.currentName(), QStringLiteral("Аспирин"));
        QCOMPARE(list.grid()->currentIndex().row(), names.indexOf(QStringLiteral("Аспирин")));
        QCOMPARE(fx.medicines()->isFiltered(), filtered); // a filter stays on

        // "Показать все" keeps the sort.
        fx.chooseFromMenu(Command::ShowAll);
        QVERIFY(!fx.medicines()->isFiltered());
        QCOMPARE(fx.gridColumn(0).size(), 6);
        const QStringList all = fx.gridColumn(0);
        // Only the order of neighbours is compared, since a filtered case names three of the six
        // medicines now shown and others may stand between them. The size check above makes sure
        // that the full list is back.
        for (int i = 1; i < names.size(); ++i)
            QVERIFY(all.indexOf(names[i - 1]) < all.indexOf(names[i]));
        QVERIFY(fx.boxes.isEmpty());
    }

    // Leaving with a row still pending stores it first, so closing the dialog and then the program
    // does not lose what was typed.
    void leavingEnds()
    {
        MedFixture fx;
        fx.writeRegister();
        fx.start();
        MedicineListWindow& list = fx.program().medicineList();
        MedicineDialog& dialog = fx.program().medicineDialog();
        list.addMedicine();
        typeText(dialog.nameEdit(), QStringLiteral("Йод"));
        dialog.close();
        fx.chooseFromMenu(Command::Leave);
        QVERIFY(fx.ended);
        // The row the close box left pending is stored on the way out.
        QCOMPARE(fx.stored("SELECT count(*) FROM lekarstva WHERE nazvanie = 'Йод'").toInt(), 1);
    }
};

// The windows are widgets, so the tests need the QApplication this macro creates. The moc file is
// included below it because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(RecordsTest)
#include "tst_records.moc"
