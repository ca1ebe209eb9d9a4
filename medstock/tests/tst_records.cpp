// The main window's record commands: add, edit and delete through the dialog, the rows the
// dialog's close box leaves pending, the date pickers, and sorting with and without a filter.
#include "fixture.h"

#include "datamodule.h"
#include "filterwindow.h"
#include "mainwindow.h"
#include "medicinedialog.h"

#include "data/dataset.h"
#include "data/dbgrid.h"
#include "data/dblookupcombo.h"
#include "data/dbwidgets.h"

#include <QDateEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include <sqlite3.h>

using State = plat::Dataset::State;

namespace {

plat::Dataset* medicines()
{
    return DataModule2->tblLekarstva;
}

int storedCount(const MedFixture& fx)
{
    return fx.stored("SELECT count(*) FROM lekarstva").toInt();
}

void chooseByText(plat::DBLookupComboBox* box, const QString& text)
{
    const int index = box->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    box->chooseEntry(index);
}

} // namespace

class RecordsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void addThroughTheDialog()
    {
        MedFixture fx;
        fx.writeRegister();
        fx.start();
        Form1->N4->trigger();
        QVERIFY(Form3->isVisible());
        QCOMPARE(medicines()->state(), State::Insert);
        QCOMPARE(medicines()->recNo(), 6); // the grid shows the new row, after the others
        QCOMPARE(Form1->DBGrid1->model()->headerData(6, Qt::Vertical).toString(), QStringLiteral("*"));
        QVERIFY(Form3->DBEdit1->text().isEmpty());
        QCOMPARE(Form3->DBLookupComboBox1->currentIndex(), -1);

        typeText(Form3->DBEdit1, QStringLiteral("Нафтизин"));
        typeText(Form3->DBEdit2, QStringLiteral("Naphazolinum"));
        chooseByText(Form3->DBLookupComboBox1, QStringLiteral("Уральский химико-фармацевтический завод"));
        chooseByText(Form3->DBLookupComboBox2, QStringLiteral("Витамины"));
        Form3->DateTimePicker1->setDate(QDate(2024, 2, 29));
        Form3->DateTimePicker2->setDate(QDate(2027, 2, 28));
        QTest::mouseClick(Form3->BitBtn1, Qt::LeftButton);

        QVERIFY(fx.boxes.isEmpty());
        QVERIFY(!Form3->isVisible());
        QCOMPARE(medicines()->state(), State::Browse);
        QCOMPARE(MedFixture::currentName(), QStringLiteral("Нафтизин"));
        QCOMPARE(fx.storedColumn(
                     "SELECT nazvanie || '|' || latinskoenazvanie || '|' || gruppa || '|' || "
                     "proizvoditel || '|' || dataizg || '|' || srokgodnosti FROM lekarstva WHERE id = 7"),
                 QStringList("Нафтизин|Naphazolinum|3|2|2024-02-29|2027-02-28"));
        QCOMPARE(MedFixture::gridColumn(5).last(), QStringLiteral("Уральский химико-фар"));
    }

    void editShowsTheMedicinesDates()
    {
        MedFixture fx;
        fx.writeRegister();
        fx.start();
        medicines()->moveTo(1); // Аспирин, 2019-01-10 .. 2024-01-10
        Form1->N6->trigger();
        QCOMPARE(medicines()->state(), State::Edit);
        QCOMPARE(Form3->windowTitle(), QStringLiteral("Изменение"));
        QCOMPARE(Form3->DBEdit1->text(), QStringLiteral("Аспирин"));
        QCOMPARE(Form3->DBLookupComboBox1->currentText(),
                 QStringLiteral("Уральский химико-фармацевтический завод"));
        QCOMPARE(Form3->DBLookupComboBox2->currentText(), QStringLiteral("Анальгетики"));
        QCOMPARE(Form3->DateTimePicker1->date(), QDate(2019, 1, 10));
        QCOMPARE(Form3->DateTimePicker2->date(), QDate(2024, 1, 10));
        // Renaming alone keeps both dates.
        Form3->DBEdit2->selectAll();
        typeText(Form3->DBEdit2, QStringLiteral("Aspirinum"));
        Form3->BitBtn1Click();
        QCOMPARE(fx.storedColumn("SELECT latinskoenazvanie || '|' || dataizg || '|' || srokgodnosti "
                                 "FROM lekarstva WHERE id = 2"),
                 QStringList("Aspirinum|2019-01-10|2024-01-10"));

        // A changed date is written; the other stays.
        medicines()->moveTo(0); // Парацетамол, 2020-05-01 .. 2023-05-01
        Form1->N6Click();
        QCOMPARE(Form3->DateTimePicker1->date(), QDate(2020, 5, 1));
        Form3->DateTimePicker2->setDate(QDate(2026, 1, 31));
        Form3->BitBtn1Click();
        QCOMPARE(fx.storedColumn("SELECT dataizg || '|' || srokgodnosti FROM lekarstva WHERE id = 1"),
                 QStringList("2020-05-01|2026-01-31"));

        // Blank dates stay blank unless chosen.
        medicines()->moveTo(5); // Tinctura, no dates
        Form1->N6Click();
        Form3->DBEdit1->selectAll();
        typeText(Form3->DBEdit1, QStringLiteral("Настойка"));
        Form3->BitBtn1Click();
        QCOMPARE(fx.storedColumn("SELECT ifnull(dataizg, '-') || ifnull(srokgodnosti, '-') FROM lekarstva "
                                 "WHERE id = 6"),
                 QStringList("--"));

        // Adding starts from the dates saved last, under its own title.
        Form1->N4Click();
        QCOMPARE(Form3->windowTitle(), QStringLiteral("Добавление"));
        QCOMPARE(Form3->DateTimePicker1->date(), QDate(2020, 5, 1));
        QCOMPARE(Form3->DateTimePicker2->date(), QDate(2026, 1, 31));
        QVERIFY(fx.boxes.isEmpty());
    }

    void impossibleDatesAreRefused_data()
    {
        QTest::addColumn<bool>("expiry"); // which picker is typed into
        QTest::addColumn<QString>("typed");
        QTest::newRow("year 3000") << true << "31.12.3000";
        QTest::newRow("year 1850") << false << "01.01.1850";
        QTest::newRow("year 0999") << false << "20.04.0999";
    }

    void impossibleDatesAreRefused()
    {
        QFETCH(bool, expiry);
        QFETCH(QString, typed);
        MedFixture fx;
        fx.writeRegister();
        fx.start();
        medicines()->moveTo(1);
        Form1->N6Click();
        QDateEdit* picker = expiry ? Form3->DateTimePicker2 : Form3->DateTimePicker1;
        picker->setFocus();
        picker->setSelectedSection(QDateTimeEdit::DaySection);
        // Digits only: each full section moves on to the next by itself.
        QTest::keyClicks(picker, QString(typed).remove(QLatin1Char('.')));
        // Leaving the field keeps what was typed.
        Form3->DBEdit1->setFocus();
        QCOMPARE(picker->text(), typed);
        QTest::mouseClick(Form3->BitBtn1, Qt::LeftButton);
        QCOMPARE(fx.boxes.size(), 1);
        QVERIFY2(fx.boxes[0].text.contains(typed), qPrintable(fx.boxes[0].text));
        QVERIFY2(fx.boxes[0].text.contains(expiry ? QStringLiteral("Срок годности")
                                                  : QStringLiteral("Дата изготовления")),
                 qPrintable(fx.boxes[0].text));
        QVERIFY(Form3->isVisible());
        QCOMPARE(picker->text(), typed);
        QCOMPARE(fx.storedColumn("SELECT dataizg || '|' || srokgodnosti FROM lekarstva WHERE id = 2"),
                 QStringList("2019-01-10|2024-01-10"));
    }

    void enterInAnOpenListChoosesTheEntry()
    {
        MedFixture fx;
        fx.writeRegister();
        fx.start();
        medicines()->moveTo(0); // Парацетамол, group Анальгетики
        Form1->N6Click();
        Form3->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Form3));
        plat::DBLookupComboBox* groups = Form3->DBLookupComboBox2;
        groups->setFocus();
        groups->showPopup();
        QTRY_VERIFY(groups->view()->isVisible());
        const int wanted = groups->findText(QStringLiteral("Витамины"));
        groups->view()->setCurrentIndex(groups->model()->index(wanted, 0));
        QTest::keyClick(groups->view(), Qt::Key_Return);
        QTRY_VERIFY(!groups->view()->isVisible());
        QCOMPARE(groups->currentText(), QStringLiteral("Витамины"));
        QVERIFY(Form3->isVisible());
        QCOMPARE(medicines()->state(), State::Edit);
        QCOMPARE(fx.stored("SELECT gruppa FROM lekarstva WHERE id = 1").toInt(), 1);
        // Enter with the list closed saves.
        QTest::keyClick(groups, Qt::Key_Return);
        QVERIFY(!Form3->isVisible());
        QCOMPARE(fx.stored("SELECT gruppa FROM lekarstva WHERE id = 1").toInt(), 3);
    }

    void tabGoesDownTheDialog()
    {
        MedFixture fx;
        fx.writeRegister();
        fx.start();
        Form1->N6Click();
        const QList<QWidget*> onScreen{Form3->DBEdit1,          Form3->DBEdit2,           Form3->DateTimePicker1,
                                       Form3->DateTimePicker2,  Form3->DBLookupComboBox1, Form3->DBLookupComboBox2,
                                       Form3->BitBtn1};
        // The order Tab takes (a date picker's own Tab steps through day, month and year first).
        QList<QWidget*> chain;
        QWidget* w = Form3->DBEdit1;
        do {
            if (onScreen.contains(w) && !chain.contains(w)) chain << w;
            w = w->nextInFocusChain();
        } while (w != Form3->DBEdit1);
        QCOMPARE(chain, onScreen);
    }

    void closeBoxLeavesTheRowPending()
    {
        MedFixture fx;
        fx.writeRegister();
        fx.start();
        // Nothing typed: the next "Добавить" drops the empty row.
        Form1->N4Click();
        Form3->close();
        QCOMPARE(medicines()->state(), State::Insert);
        QCOMPARE(Form1->DBGrid1->model()->rowCount(), 7);
        Form1->N4Click();
        QCOMPARE(storedCount(fx), 6);
        QCOMPARE(Form1->DBGrid1->model()->rowCount(), 7);

        // A name typed: "Изменить" reopens the same pending row...
        typeText(Form3->DBEdit1, QStringLiteral("Йод"));
        Form3->close();
        Form1->N6Click();
        QCOMPARE(medicines()->state(), State::Insert);
        QCOMPARE(Form3->DBEdit1->text(), QStringLiteral("Йод"));
        Form3->close();
        // ...and the next "Добавить" stores it as it is, dates empty.
        Form1->N4Click();
        QCOMPARE(storedCount(fx), 7);
        QCOMPARE(fx.storedColumn("SELECT ifnull(dataizg, '-') || ifnull(srokgodnosti, '-') FROM lekarstva "
                                 "WHERE nazvanie = 'Йод'"),
                 QStringList("--"));
        Form3->close();

        // An edit left pending by the close box is stored by the next "Добавить" when a
        // field changed; an untouched one changes nothing.
        medicines()->moveTo(2);
        Form1->N6Click();
        Form3->DBEdit1->selectAll();
        typeText(Form3->DBEdit1, QStringLiteral("Амоксиклав"));
        Form3->close();
        QCOMPARE(medicines()->state(), State::Edit);
        QCOMPARE(Form1->DBGrid1->model()->headerData(2, Qt::Vertical).toString(), QStringLiteral("✎"));
        Form1->N4Click();
        Form3->close();
        QCOMPARE(fx.stored("SELECT nazvanie FROM lekarstva WHERE id = 3").toString(),
                 QStringLiteral("Амоксиклав"));
        QCOMPARE(fx.stored("SELECT dataizg FROM lekarstva WHERE id = 3").toString(),
                 QStringLiteral("2021-03-15"));
        medicines()->moveTo(3);
        Form1->N6Click();
        Form3->close();
        Form1->N4Click();
        Form3->close();
        QCOMPARE(fx.stored("SELECT dataizg FROM lekarstva WHERE id = 4").toString(),
                 QStringLiteral("2018-11-20"));
        QCOMPARE(storedCount(fx), 7);

        // "Сохранить" stores a pending row with the pickers' dates.
        Form1->N6Click();
        typeText(Form3->DBEdit1, QStringLiteral("Зелёнка"));
        Form3->close();
        Form1->N6Click();
        Form3->BitBtn1Click();
        QCOMPARE(fx.stored("SELECT dataizg FROM lekarstva WHERE nazvanie = 'Зелёнка'").toString(),
                 QStringLiteral("2008-04-20"));
        QVERIFY(fx.boxes.isEmpty());
    }

    void editOnAnEmptyTableAdds()
    {
        MedFixture fx;
        fx.writeRegister({});
        fx.start();
        Form1->N6Click();
        QCOMPARE(medicines()->state(), State::Insert);
        typeText(Form3->DBEdit1, QStringLiteral("Йод"));
        Form3->BitBtn1Click();
        QCOMPARE(fx.storedColumn("SELECT nazvanie FROM lekarstva"), QStringList("Йод"));
    }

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
        fx.answer = static_cast<QMessageBox::StandardButton>(answer);
        medicines()->moveTo(1);
        Form1->N5->trigger();
        QCOMPARE(fx.boxes.size(), 1);
        QCOMPARE(fx.boxes[0].text, QStringLiteral("Вы действительно хотите удалить лекарство? "));
        QCOMPARE(fx.boxes[0].caption, QStringLiteral("Внимание!"));
        QCOMPARE(fx.boxes[0].icon, QMessageBox::Question);
        QCOMPARE(fx.boxes[0].buttons, QMessageBox::StandardButtons(QMessageBox::Yes | QMessageBox::No));
        QCOMPARE(fx.storedColumn("SELECT ifnull(nazvanie, '<null>') FROM lekarstva ORDER BY id"), remaining);
        // The row after the deleted one becomes current.
        QCOMPARE(MedFixture::currentName(),
                 answer == QMessageBox::Yes ? QStringLiteral("Амоксициллин") : QStringLiteral("Аспирин"));
        QCOMPARE(Form1->DBGrid1->model()->rowCount(), remaining.size());
    }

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
        medicines()->moveTo(2); // Амоксициллин
        Form1->N4Click();
        typeText(Form3->DBEdit1, QStringLiteral("Йод"));
        Form3->close();
        fx.answer = static_cast<QMessageBox::StandardButton>(answer);
        Form1->N5->trigger();
        QCOMPARE(fx.messages(), QStringList("Вы действительно хотите удалить лекарство? "));
        // No stored medicine is deleted either way.
        QCOMPARE(storedCount(fx), 6);
        QCOMPARE(fx.stored("SELECT count(*) FROM lekarstva WHERE nazvanie = 'Йод'").toInt(), 0);
        if (answer == QMessageBox::Yes) {
            QCOMPARE(medicines()->state(), State::Browse);
            QCOMPARE(Form1->DBGrid1->model()->rowCount(), 6);
            QCOMPARE(MedFixture::currentName(), QStringLiteral("Амоксициллин"));
        } else {
            QCOMPARE(medicines()->state(), State::Insert);
            QCOMPARE(MedFixture::currentName(), QStringLiteral("Йод"));
        }
    }

    void deleteFromAnEmptyTable()
    {
        MedFixture fx;
        fx.writeRegister({});
        fx.start();
        Form1->N5->trigger();
        QCOMPARE(fx.messages(), QStringList({"Вы действительно хотите удалить лекарство? ",
                                             "Таблица lekarstva пуста: удалять нечего."}));
        QCOMPARE(medicines()->state(), State::Browse);
        QCOMPARE(storedCount(fx), 0);
    }

    void deleteOnAFilterShowingNone()
    {
        MedFixture fx;
        fx.writeRegister();
        fx.start();
        Form1->N15Click();
        chooseByText(Form5->DBLookupComboBox1, QStringLiteral("Вакцины")); // no medicine
        QCOMPARE(MedFixture::gridColumn(0), QStringList());
        Form1->N5->trigger();
        QCOMPARE(fx.messages().size(), 2);
        QVERIFY2(!fx.messages().last().contains(QStringLiteral("пуста")), qPrintable(fx.messages().last()));
        QVERIFY2(fx.messages().last().contains(QStringLiteral("Выборка не показывает ни одного лекарства")),
                 qPrintable(fx.messages().last()));
        QCOMPARE(storedCount(fx), 6);
        QVERIFY(medicines()->isFiltered());
    }

    void refusedStoreKeepsTheDialogAndTheRow()
    {
        MedFixture fx;
        fx.writeRegister();
        fx.start();
        Form1->N4Click();
        typeText(Form3->DBEdit1, QStringLiteral("Йод"));
        // Another program holds the register for writing.
        sqlite3* other = nullptr;
        sqlite3_open(fx.registerPath().toUtf8().constData(), &other);
        sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
        QTest::mouseClick(Form3->BitBtn1, Qt::LeftButton);
        QCOMPARE(fx.boxes.size(), 1);
        QVERIFY2(fx.boxes[0].text.contains(QStringLiteral("файл занят другой программой")),
                 qPrintable(fx.boxes[0].text));
        QVERIFY2(fx.boxes[0].text.contains(fx.registerPath()), qPrintable(fx.boxes[0].text));
        QVERIFY(Form3->isVisible());
        QCOMPARE(medicines()->state(), State::Insert);
        QCOMPARE(Form3->DBEdit1->text(), QStringLiteral("Йод"));
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);

        QTest::mouseClick(Form3->BitBtn1, Qt::LeftButton);
        QVERIFY(!Form3->isVisible());
        QCOMPARE(fx.stored("SELECT count(*) FROM lekarstva WHERE nazvanie = 'Йод'").toInt(), 1);
    }

    void rowThatCannotBeStoredCanBeDropped_data()
    {
        QTest::addColumn<bool>("drop");
        QTest::newRow("dropped") << true;
        QTest::newRow("kept") << false;
    }

    void rowThatCannotBeStoredCanBeDropped()
    {
        QFETCH(bool, drop);
        MedFixture fx;
        fx.writeRegister();
        fx.start();
        Form1->show();
        medicines()->moveTo(1); // Аспирин
        Form1->N6Click();
        Form3->DBEdit1->selectAll();
        typeText(Form3->DBEdit1, QStringLiteral("Аспирин форте"));
        Form3->close(); // left pending
        fx.execute("DELETE FROM lekarstva WHERE id = 2"); // by another copy
        fx.answer = drop ? QMessageBox::Yes : QMessageBox::No;

        QTableView* grid = Form1->DBGrid1;
        const QRect line = grid->visualRect(grid->model()->index(3, 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, line.center());
        // Kept, the command then stops with the failure itself.
        QCOMPARE(fx.boxes.size(), drop ? 1 : 2);
        QVERIFY2(fx.boxes[0].text.contains(QStringLiteral("удалена другой программой")),
                 qPrintable(fx.boxes[0].text));
        QVERIFY2(fx.boxes[0].text.contains(QStringLiteral("«Аспирин форте»")), qPrintable(fx.boxes[0].text));
        QCOMPARE(fx.boxes[0].buttons, QMessageBox::StandardButtons(QMessageBox::Yes | QMessageBox::No));
        if (drop) {
            QCOMPARE(medicines()->state(), State::Browse);
            QCOMPARE(MedFixture::currentName(), QStringLiteral("Витамин C"));
            // The deleted row leaves the list.
            QTRY_COMPARE(MedFixture::gridColumn(0),
                         QStringList({"Парацетамол", "Амоксициллин", "Витамин C", "Ибупрофен", ""}));
            QCOMPARE(MedFixture::currentName(), QStringLiteral("Витамин C"));
            // Later commands have nothing left to retry.
            Form1->N9->trigger();
            QCOMPARE(fx.boxes.size(), 1);
        } else {
            QCOMPARE(medicines()->state(), State::Edit);
            QCOMPARE(medicines()->recNo(), 1);
            // The highlight stays with the current row, not the line clicked.
            QTRY_COMPARE(grid->selectionModel()->selectedRows().size(), 1);
            QTRY_COMPARE(grid->selectionModel()->selectedRows().first().row(), 1);
            QCOMPARE(grid->currentIndex().row(), 1);
        }
        QCOMPARE(storedCount(fx), 5);
    }

    void changeByAnotherCopyIsAsked_data()
    {
        QTest::addColumn<bool>("writeMine");
        QTest::addColumn<QString>("stored");
        QTest::newRow("write mine") << true << "Мой";
        QTest::newRow("keep theirs") << false << "Их";
    }

    void changeByAnotherCopyIsAsked()
    {
        QFETCH(bool, writeMine);
        QFETCH(QString, stored);
        MedFixture fx;
        fx.writeRegister();
        fx.start();
        medicines()->moveTo(0); // Парацетамол
        Form1->N6Click();
        Form3->DBEdit1->selectAll();
        typeText(Form3->DBEdit1, QStringLiteral("Мой"));
        // Another copy changes the same field, and one this copy leaves alone.
        fx.execute("UPDATE lekarstva SET nazvanie = 'Их', latinskoenazvanie = 'Alia' WHERE id = 1");
        fx.answer = writeMine ? QMessageBox::Yes : QMessageBox::No;
        QTest::mouseClick(Form3->BitBtn1, Qt::LeftButton);
        QCOMPARE(fx.boxes.size(), 1);
        const QString asked = fx.boxes[0].text;
        QVERIFY2(asked.contains(QStringLiteral("другой копией")), qPrintable(asked));
        QVERIFY2(asked.contains(QStringLiteral("Название: было «Парацетамол», другая копия записала «Их», у вас «Мой»")),
                 qPrintable(asked));
        QVERIFY2(!asked.contains(QStringLiteral("Латинское")), qPrintable(asked));
        QVERIFY(!Form3->isVisible());
        QCOMPARE(medicines()->state(), State::Browse);
        QCOMPARE(fx.storedColumn("SELECT nazvanie || '|' || latinskoenazvanie || '|' || dataizg FROM lekarstva "
                                 "WHERE id = 1"),
                 QStringList(stored + "|Alia|2020-05-01"));
        QCOMPARE(MedFixture::gridColumn(0).first(), stored);
        QCOMPARE(MedFixture::gridColumn(1).first(), QStringLiteral("Alia"));

        // A store without anyone else's change asks nothing.
        Form1->N6Click();
        Form3->DBEdit1->selectAll();
        typeText(Form3->DBEdit1, QStringLiteral("Снова"));
        Form3->BitBtn1Click();
        QCOMPARE(fx.boxes.size(), 1);
        QCOMPARE(fx.stored("SELECT nazvanie FROM lekarstva WHERE id = 1").toString(), QStringLiteral("Снова"));
    }

    void showAllReadsWhatOtherCopiesAdded()
    {
        MedFixture fx;
        fx.writeRegister();
        fx.start();
        fx.execute("INSERT INTO gruppa (gruppa) VALUES ('Сиропы');"
                   "INSERT INTO lekarstva (nazvanie, gruppa) VALUES ('Из другой копии', 5)");
        Form1->N16->trigger();
        QCOMPARE(MedFixture::gridColumn(0).size(), 7);
        QCOMPARE(MedFixture::gridColumn(0).last(), QStringLiteral("Из другой копии"));
        QCOMPARE(MedFixture::gridColumn(2).last(), QStringLiteral("Сиропы"));
        QVERIFY(Form5->DBLookupComboBox1->findText(QStringLiteral("Сиропы")) >= 0);
        QVERIFY(fx.boxes.isEmpty());
    }

    void namesAreKeptWithinTheirFields()
    {
        MedFixture fx;
        fx.writeRegister({{{"nazvanie", QString(10000, QLatin1Char('x'))}, {"latinskoenazvanie", "Longum"}}});
        fx.start();
        // A name of 10,000 characters stored by another tool shows and can be edited.
        QCOMPARE(MedFixture::gridColumn(0).first().size(), 10000);
        Form1->N6Click();
        Form3->DBEdit1->selectAll();
        Form3->DBEdit1->insert(QString(10000, QChar(0x0416)));
        QCOMPARE(Form3->DBEdit1->text().size(), 100);
        Form3->BitBtn1Click();
        QCOMPARE(fx.stored("SELECT length(nazvanie) FROM lekarstva").toInt(), 100);
        // Another copy of the program stored meanwhile: its rows are kept.
        fx.execute("INSERT INTO lekarstva (nazvanie) VALUES ('Из другой копии')");
        Form1->N4Click();
        typeText(Form3->DBEdit1, QStringLiteral("Своё"));
        Form3->BitBtn1Click();
        QCOMPARE(fx.storedColumn("SELECT nazvanie FROM lekarstva WHERE id > 1 ORDER BY id"),
                 QStringList({"Из другой копии", "Своё"}));
    }

    void sorting_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("filtered"); // group 1 only
        QTest::addColumn<QStringList>("names");

        QTest::newRow("русский") << "N9" << false
                                 << QStringList({"", "Амоксициллин", "Аспирин", "Витамин C", "Ибупрофен",
                                                 "Парацетамол"});
        QTest::newRow("латынь") << "N10" << false
                                << QStringList({"Аспирин", "Витамин C", "Амоксициллин", "Ибупрофен",
                                                "Парацетамол", ""});
        QTest::newRow("дата изготовления")
            << "N12" << false
            << QStringList({"", "Витамин C", "Аспирин", "Парацетамол", "Амоксициллин", "Ибупрофен"});
        QTest::newRow("годен до") << "N13" << false
                                  << QStringList({"", "Ибупрофен", "Амоксициллин", "Парацетамол", "Аспирин",
                                                  "Витамин C"});
        QTest::newRow("русский, group 1")
            << "N9" << true << QStringList({"Аспирин", "Ибупрофен", "Парацетамол"});
        QTest::newRow("латынь, group 1")
            << "N10" << true << QStringList({"Аспирин", "Ибупрофен", "Парацетамол"});
        QTest::newRow("дата изготовления, group 1")
            << "N12" << true << QStringList({"Аспирин", "Парацетамол", "Ибупрофен"});
        QTest::newRow("годен до, group 1")
            << "N13" << true << QStringList({"Ибупрофен", "Парацетамол", "Аспирин"});
    }

    void sorting()
    {
        QFETCH(QString, command);
        QFETCH(bool, filtered);
        QFETCH(QStringList, names);
        MedFixture fx;
        fx.writeRegister();
        fx.start();
        if (filtered) {
            Form1->N15Click();
            chooseByText(Form5->DBLookupComboBox1, QStringLiteral("Анальгетики"));
        }
        medicines()->moveTo(1); // Аспирин stays current through the sort
        const QMap<QString, QAction*> commands{
            {"N9", Form1->N9}, {"N10", Form1->N10}, {"N12", Form1->N12}, {"N13", Form1->N13}};
        commands.value(command)->trigger();
        QCOMPARE(MedFixture::gridColumn(0), names);
        QCOMPARE(MedFixture::currentName(), QStringLiteral("Аспирин"));
        QCOMPARE(Form1->DBGrid1->currentIndex().row(), names.indexOf(QStringLiteral("Аспирин")));
        QCOMPARE(medicines()->isFiltered(), filtered); // a filter stays on

        // "Показать все" keeps the sort.
        Form1->N16->trigger();
        QVERIFY(!medicines()->isFiltered());
        QCOMPARE(MedFixture::gridColumn(0).size(), 6);
        const QStringList all = MedFixture::gridColumn(0);
        for (int i = 1; i < names.size(); ++i)
            QVERIFY(all.indexOf(names[i - 1]) < all.indexOf(names[i]));
        QVERIFY(fx.boxes.isEmpty());
    }

    void leavingEnds()
    {
        MedFixture fx;
        fx.writeRegister();
        fx.start();
        Form1->N4Click();
        typeText(Form3->DBEdit1, QStringLiteral("Йод"));
        Form3->close();
        Form1->N2->trigger();
        QVERIFY(fx.ended);
        // The row the close box left pending is stored on the way out.
        QCOMPARE(fx.stored("SELECT count(*) FROM lekarstva WHERE nazvanie = 'Йод'").toInt(), 1);
    }
};

QTEST_MAIN(RecordsTest)
#include "tst_records.moc"
