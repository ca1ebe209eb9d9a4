// The search, filter and help windows over the main grid.
#include "fixture.h"

#include "filterwindow.h"
#include "helpwindow.h"
#include "medicinedata.h"
#include "medicinedialog.h"
#include "medicinelistwindow.h"
#include "program.h"
#include "searchwindow.h"

#include "data/dataset.h"
#include "data/dbgrid.h"
#include "data/dblookupcombo.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using Command = MedicineListWindow::Command;

namespace {

// Picks an entry by its exact text, letter case included. A failed check here returns from this
// helper alone, so by default the calling test runs on, already marked as failed.
void choose(plat::DBLookupComboBox* box, const QString& text)
{
    const int index = box->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    // The filter test picks an entry that is already shown and expects its filter to be applied
    // again. Plain setCurrentIndex() would not do there, as it emits no currentIndexChanged when
    // the index stays the same.
    box->chooseEntry(index);
}

} // namespace

// Each test builds its own MedFixture, writes a register and starts the program on it, so filters,
// sorts and typed text never pass from one test to the next. The slot search_data() feeds search()
// one row at a time.
class SearchFilterTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void filterWindow()
    {
        MedFixture fx;
        fx.writeRegister();
        fx.start();
        MedicineListWindow& list = fx.program().medicineList();
        FilterWindow& filterWindow = fx.program().filterWindow();
        // The count includes «Вакцины», which no medicine belongs to: the choice offers the groups
        // that exist, not just those in use.
        QCOMPARE(filterWindow.groupChoice()->count(), 4);
        // The full name is expected here, although the grid cuts the same maker to its first 20
        // characters.
        QCOMPARE(filterWindow.makerChoice()->itemText(2),
                 QStringLiteral("Уральский химико-фармацевтический завод"));

        fx.chooseFromMenu(Command::OpenFilter);
        QVERIFY(filterWindow.isVisible());
        choose(filterWindow.groupChoice(), QStringLiteral("Анальгетики"));
        QVERIFY(!filterWindow.isVisible()); // a choice closes the window
        QCOMPARE(fx.medicines()->filterField(), QStringLiteral("gruppa"));
        QCOMPARE(fx.gridColumn(0), QStringList({"Парацетамол", "Аспирин", "Ибупрофен"}));
        // The chosen row is the group table's current row.
        QCOMPARE(fx.program().data().groups()->asString("gruppa"), QStringLiteral("Анальгетики"));

        // Then a maker: its medicines of every group, not the intersection.
        fx.chooseFromMenu(Command::OpenFilter);
        // Opening through the menu drops the group filter before anything is chosen, which is why
        // the maker chosen next is not combined with the group.
        QCOMPARE(fx.gridColumn(0).size(), 6); // "Выборка" showed all first
        choose(filterWindow.makerChoice(), QStringLiteral("Медиплант"));
        // Ибупрофен is also among the Анальгетики above, Амоксициллин is not. Were both filters in
        // force, one row would be left instead of two.
        QCOMPARE(fx.gridColumn(0), QStringList({"Амоксициллин", "Ибупрофен"}));
        QCOMPARE(fx.gridColumn(5), QStringList({"Медиплант", "Медиплант"}));
        // The entries chosen stay for the next opening.
        QCOMPARE(filterWindow.groupChoice()->currentText(), QStringLiteral("Анальгетики"));
        QCOMPARE(filterWindow.makerChoice()->currentText(), QStringLiteral("Медиплант"));

        // Choosing the entry already shown applies its filter again.
        fx.chooseFromMenu(Command::OpenFilter);
        choose(filterWindow.makerChoice(), QStringLiteral("Медиплант"));
        QCOMPARE(fx.gridColumn(0), QStringList({"Амоксициллин", "Ибупрофен"}));

        // Closing the window without a choice leaves every medicine shown.
        fx.chooseFromMenu(Command::OpenFilter);
        // The filter was already dropped when the window opened, so closing has nothing to
        // restore: the previous maker filter does not come back.
        filterWindow.close();
        QVERIFY(!fx.medicines()->isFiltered());
        QCOMPARE(fx.gridColumn(0).size(), 6);

        // A group without medicines shows none, until the filter is switched off.
        fx.chooseFromMenu(Command::OpenFilter);
        choose(filterWindow.groupChoice(), QStringLiteral("Вакцины"));
        QCOMPARE(list.grid()->model()->rowCount(), 0);
        fx.chooseFromMenu(Command::ShowAll);
        QCOMPARE(list.grid()->model()->rowCount(), 6);
        // The boxes are collected over the whole test, so this also shows that a group with no
        // rows raises no message.
        QVERIFY(fx.boxes.isEmpty());
    }

    void search_data()
    {
        QTest::addColumn<bool>("latin");
        QTest::addColumn<QString>("text");
        // Since an empty value already means "not found", the row whose name is blank needs the
        // marker "<blank>", which search() turns back into an empty name.
        QTest::addColumn<QString>("found"); // Russian name of the row found; empty: not found

        QTest::newRow("russian") << false << "Аспирин"
                                 << "Аспирин";
        QTest::newRow("russian, other case") << false << "аСПИРИН"
                                             << "Аспирин";
        // Case is ignored in both alphabets within one name: the Cyrillic capitals match «Витамин»
        // and the small Latin c matches C.
        QTest::newRow("russian, with a latin letter") << false << "ВИТАМИН c"
                                                      << "Витамин C";
        QTest::newRow("latin") << true << "Amoxicillinum"
                               << "Амоксициллин";
        QTest::newRow("latin, other case") << true << "ACIDUM ASCORBINICUM"
                                           << "Витамин C";
        // The radio button selects the one field that is searched; a Russian name that exists is
        // not found among the Latin ones.
        QTest::newRow("russian text among latin names") << true << "Аспирин"
                                                        << "";
        // The whole name has to match, so «Аспир» does not lead to «Аспирин».
        QTest::newRow("prefix") << false << "Аспир"
                                << "";
        QTest::newRow("trailing blank") << false << "Аспирин "
                                        << "Аспирин";
        QTest::newRow("blanks around, latin") << true << "  ibuprofenum\t"
                                              << "Ибупрофен";
        // Blanks at the ends are dropped before comparing, so three spaces become an empty text,
        // and that equals the name of the medicine without one.
        QTest::newRow("only blanks finds the blank name") << false << "   "
                                                          << "<blank>";
        QTest::newRow("no such name") << false << "Валидол"
                                      << "";
        QTest::newRow("empty finds the blank name") << false << ""
                                                    << "<blank>";
        QTest::newRow("empty latin, none blank") << true << ""
                                                 << "";
    }

    void search()
    {
        QFETCH(bool, latin);
        QFETCH(QString, text);
        QFETCH(QString, found);
        MedFixture fx;
        fx.writeRegister();
        fx.start();
        MedicineListWindow& list = fx.program().medicineList();
        SearchWindow& searchWindow = fx.program().searchWindow();
        // Rows count from 0. Starting away from the first row lets the "not found" cases tell a
        // row left alone from a jump to the top. In the "latin" case the row sought is this very
        // one, so the current row must be found too.
        fx.medicines()->moveTo(2); // Амоксициллин
        fx.chooseFromMenu(Command::Search);
        QVERIFY(searchWindow.isVisible());
        QVERIFY(searchWindow.russianNameChoice()->isChecked());
        (latin ? searchWindow.latinNameChoice() : searchWindow.russianNameChoice())->setChecked(true);
        searchWindow.textEdit()->setText(text);
        QTest::mouseClick(searchWindow.searchButton(), Qt::LeftButton);

        QVERIFY(!searchWindow.isVisible()); // closed, found or not
        if (found.isEmpty()) {
            QCOMPARE(fx.boxes.size(), 1);
            QCOMPARE(fx.boxes[0].text, QStringLiteral("Запись не найдена!"));
            QCOMPARE(fx.boxes[0].caption, QStringLiteral("Внимание!"));
            QCOMPARE(fx.boxes[0].icon, QMessageBox::Warning);
            QCOMPARE(fx.medicines()->recNo(), 2); // the row stays where it was
        } else {
            QVERIFY(fx.boxes.isEmpty());
            // A null QString compares equal to an empty one, so this holds for the nameless row
            // whichever of the two currentName() returns.
            QCOMPARE(fx.currentName(), found == "<blank>" ? QString() : found);
            // The grid's selection has to follow the dataset to the row found; both numbers count
            // from 0.
            QCOMPARE(list.grid()->currentIndex().row(), fx.medicines()->recNo());
        }
        // What was typed and chosen is there at the next opening.
        list.openSearch();
        // The text comes back as typed, not trimmed: «Аспирин » keeps its trailing blank.
        QCOMPARE(searchWindow.textEdit()->text(), text);
        QCOMPARE(searchWindow.latinNameChoice()->isChecked(), latin);
    }

    // Runs three searches against a filtered, sorted list. The filter is given up only when the
    // match lies outside it; a failed search or a match inside leaves it on.
    void searchLooksAmongAllMedicines()
    {
        MedFixture fx;
        fx.writeRegister();
        fx.start();
        MedicineListWindow& list = fx.program().medicineList();
        SearchWindow& searchWindow = fx.program().searchWindow();
        FilterWindow& filterWindow = fx.program().filterWindow();
        list.sortByName(); // sorted by name
        list.openFilter();
        // Ибупрофен belongs to Анальгетики, so this group hides it from the second search below.
        choose(filterWindow.groupChoice(), QStringLiteral("Антибиотики"));
        // Not found at all: the filter stays.
        searchWindow.textEdit()->setText(QStringLiteral("Валидол"));
        searchWindow.search();
        QCOMPARE(fx.messages(), QStringList("Запись не найдена!"));
        QVERIFY(fx.medicines()->isFiltered());
        // Found behind the filter: the filter goes, the sort stays.
        searchWindow.textEdit()->setText(QStringLiteral("ибупрофен"));
        searchWindow.search();
        // Still the one box from the failed search: the successful one added none.
        QCOMPARE(fx.boxes.size(), 1);
        QVERIFY(!fx.medicines()->isFiltered());
        QCOMPARE(fx.currentName(), QStringLiteral("Ибупрофен"));
        // Dropping the filter renumbers the rows, so the current row must be the medicine's place
        // in the full sorted list, not in the filtered one.
        QCOMPARE(fx.gridColumn(0).indexOf("Ибупрофен"), fx.medicines()->recNo());
        // The nameless medicine sorts before all the others. In table order the first row is an
        // analgesic, which has a name.
        QCOMPARE(fx.gridColumn(0).first(), QString()); // still by name
        // Found within the filter: it stays.
        list.openFilter();
        choose(filterWindow.groupChoice(), QStringLiteral("Анальгетики"));
        searchWindow.textEdit()->setText(QStringLiteral("ПАРАЦЕТАМОЛ"));
        searchWindow.search();
        QVERIFY(fx.medicines()->isFiltered());
        QCOMPARE(fx.currentName(), QStringLiteral("Парацетамол"));
    }

    void searchFindsTheFirstInTheListsOrder()
    {
        MedFixture fx;
        QList<QVariantMap> rows = MedFixture::defaultMedicines();
        // Differs from the stored «Аспирин» in case alone, so the search text matches both rows
        // and the order of the list decides between them. Appended last, it comes second in table
        // order.
        rows << QVariantMap{{"nazvanie", "АСПИРИН"}, {"dataizg", "2000-01-01"}};
        fx.writeRegister(rows);
        fx.start();
        MedicineListWindow& list = fx.program().medicineList();
        SearchWindow& searchWindow = fx.program().searchWindow();
        searchWindow.textEdit()->setText(QStringLiteral("аспирин"));
        searchWindow.search();
        QCOMPARE(fx.currentName(), QStringLiteral("Аспирин")); // table order: id 2 first
        list.sortByDateMade();                                 // by date of manufacture: the 2000 one first
        // The same text is searched again with «Аспирин» found before; the result must be the
        // first match in the new order, not the earlier find.
        searchWindow.search();
        QCOMPARE(fx.currentName(), QStringLiteral("АСПИРИН"));
    }

    // The filter window and the medicine dialog must offer the same entries in the same order,
    // including the group no medicine uses.
    void groupAndMakerListsAreAlphabetical()
    {
        MedFixture fx;
        fx.writeRegister();
        fx.start();
        MedicineDialog& dialog = fx.program().medicineDialog();
        FilterWindow& filterWindow = fx.program().filterWindow();
        auto entries = [](QComboBox* box) {
            QStringList texts;
            for (int i = 0; i < box->count(); ++i)
                texts << box->itemText(i);
            return texts;
        };
        const QStringList groups{"Анальгетики", "Антибиотики", "Вакцины", "Витамины"};
        const QStringList makers{"Медиплант", "Северфарм", "Уральский химико-фармацевтический завод"};
        QCOMPARE(entries(filterWindow.groupChoice()), groups);
        QCOMPARE(entries(filterWindow.makerChoice()), makers);
        QCOMPARE(entries(dialog.groupChoice()), groups);
        QCOMPARE(entries(dialog.makerChoice()), makers);
        // The lookups still name each medicine's own group and maker.
        QCOMPARE(fx.gridColumn(2).first(), QStringLiteral("Анальгетики"));
        // The grid shows 20 characters of the maker: «Уральский», a space and the ten of
        // «химико-фар».
        QCOMPARE(fx.gridColumn(5).at(1), QStringLiteral("Уральский химико-фар"));
    }

    void helpWindow()
    {
        MedFixture fx;
        fx.writeRegister();
        fx.start();
        HelpWindow& help = fx.program().helpWindow();
        fx.chooseFromMenu(Command::Help);
        QVERIFY(help.isVisible());
        QVERIFY(!help.picture()->pixmap().isNull());
        // These are upper limits, so a smaller picture passes. A null pixmap measures 0 by 0 and
        // would pass as well, hence the separate check before this one.
        QVERIFY(help.picture()->pixmap().width() <= 337 && help.picture()->pixmap().height() <= 321);
        QVERIFY(help.credit()->wordWrap());
        QVERIFY(!help.credit()->text().isEmpty());
        // WindowText is the palette role a QLabel draws its text with by default.
        QCOMPARE(help.credit()->palette().color(QPalette::WindowText), QColor(Qt::blue));
        QTest::mouseClick(help.closeButton(), Qt::LeftButton);
        QVERIFY(!help.isVisible());
    }
};

// The class with Q_OBJECT is defined in this .cpp, so its moc output has to be included here,
// after the definition.
QTEST_MAIN(SearchFilterTest)
#include "tst_searchfilter.moc"
