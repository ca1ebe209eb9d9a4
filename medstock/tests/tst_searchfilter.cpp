// The search, filter and help windows over the main grid.
#include "fixture.h"

#include "datamodule.h"
#include "filterwindow.h"
#include "helpwindow.h"
#include "mainwindow.h"
#include "medicinedialog.h"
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

namespace {

plat::Dataset* medicines()
{
    return DataModule2->tblLekarstva;
}

void choose(plat::DBLookupComboBox* box, const QString& text)
{
    const int index = box->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    box->chooseEntry(index);
}

} // namespace

class SearchFilterTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void filterWindow()
    {
        MedFixture fx;
        fx.writeRegister();
        fx.start();
        QCOMPARE(Form5->DBLookupComboBox1->count(), 4);
        QCOMPARE(Form5->DBLookupComboBox2->itemText(2),
                 QStringLiteral("Уральский химико-фармацевтический завод"));

        Form1->N15->trigger();
        QVERIFY(Form5->isVisible());
        choose(Form5->DBLookupComboBox1, QStringLiteral("Анальгетики"));
        QVERIFY(!Form5->isVisible()); // a choice closes the window
        QCOMPARE(medicines()->filterField(), QStringLiteral("gruppa"));
        QCOMPARE(MedFixture::gridColumn(0), QStringList({"Парацетамол", "Аспирин", "Ибупрофен"}));
        // The chosen row is the group table's current row.
        QCOMPARE(DataModule2->tblGruppa->asString("gruppa"), QStringLiteral("Анальгетики"));

        // Then a maker: its medicines of every group, not the intersection.
        Form1->N15->trigger();
        QCOMPARE(MedFixture::gridColumn(0).size(), 6); // "Выборка" showed all first
        choose(Form5->DBLookupComboBox2, QStringLiteral("Медиплант"));
        QCOMPARE(MedFixture::gridColumn(0), QStringList({"Амоксициллин", "Ибупрофен"}));
        QCOMPARE(MedFixture::gridColumn(5), QStringList({"Медиплант", "Медиплант"}));
        // The entries chosen stay for the next opening.
        QCOMPARE(Form5->DBLookupComboBox1->currentText(), QStringLiteral("Анальгетики"));
        QCOMPARE(Form5->DBLookupComboBox2->currentText(), QStringLiteral("Медиплант"));

        // Choosing the entry already shown applies its filter again.
        Form1->N15->trigger();
        choose(Form5->DBLookupComboBox2, QStringLiteral("Медиплант"));
        QCOMPARE(MedFixture::gridColumn(0), QStringList({"Амоксициллин", "Ибупрофен"}));

        // Closing the window without a choice leaves every medicine shown.
        Form1->N15->trigger();
        Form5->close();
        QVERIFY(!medicines()->isFiltered());
        QCOMPARE(MedFixture::gridColumn(0).size(), 6);

        // A group without medicines shows none, until the filter is switched off.
        Form1->N15->trigger();
        choose(Form5->DBLookupComboBox1, QStringLiteral("Вакцины"));
        QCOMPARE(Form1->DBGrid1->model()->rowCount(), 0);
        Form1->N16->trigger();
        QCOMPARE(Form1->DBGrid1->model()->rowCount(), 6);
        QVERIFY(fx.boxes.isEmpty());
    }

    void search_data()
    {
        QTest::addColumn<bool>("latin");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("found"); // Russian name of the row found; empty: not found

        QTest::newRow("russian") << false << "Аспирин"
                                 << "Аспирин";
        QTest::newRow("russian, other case") << false << "аСПИРИН"
                                             << "Аспирин";
        QTest::newRow("russian, with a latin letter") << false << "ВИТАМИН c"
                                                      << "Витамин C";
        QTest::newRow("latin") << true << "Amoxicillinum"
                               << "Амоксициллин";
        QTest::newRow("latin, other case") << true << "ACIDUM ASCORBINICUM"
                                           << "Витамин C";
        QTest::newRow("russian text among latin names") << true << "Аспирин"
                                                        << "";
        QTest::newRow("prefix") << false << "Аспир"
                                << "";
        QTest::newRow("trailing blank") << false << "Аспирин "
                                        << "Аспирин";
        QTest::newRow("blanks around, latin") << true << "  ibuprofenum\t"
                                              << "Ибупрофен";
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
        medicines()->moveTo(2); // Амоксициллин
        Form1->N18->trigger();
        QVERIFY(Form4->isVisible());
        QVERIFY(Form4->RadioButton1->isChecked());
        (latin ? Form4->RadioButton2 : Form4->RadioButton1)->setChecked(true);
        Form4->Edit1->setText(text);
        QTest::mouseClick(Form4->BitBtn1, Qt::LeftButton);

        QVERIFY(!Form4->isVisible()); // closed, found or not
        if (found.isEmpty()) {
            QCOMPARE(fx.boxes.size(), 1);
            QCOMPARE(fx.boxes[0].text, QStringLiteral("Запись не найдена!"));
            QCOMPARE(fx.boxes[0].caption, QStringLiteral("Внимание!"));
            QCOMPARE(fx.boxes[0].icon, QMessageBox::Warning);
            QCOMPARE(medicines()->recNo(), 2); // the row stays where it was
        } else {
            QVERIFY(fx.boxes.isEmpty());
            QCOMPARE(MedFixture::currentName(), found == "<blank>" ? QString() : found);
            QCOMPARE(Form1->DBGrid1->currentIndex().row(), medicines()->recNo());
        }
        // What was typed and chosen is there at the next opening.
        Form1->N18Click();
        QCOMPARE(Form4->Edit1->text(), text);
        QCOMPARE(Form4->RadioButton2->isChecked(), latin);
    }

    void searchLooksAmongAllMedicines()
    {
        MedFixture fx;
        fx.writeRegister();
        fx.start();
        Form1->N9Click(); // sorted by name
        Form1->N15Click();
        choose(Form5->DBLookupComboBox1, QStringLiteral("Антибиотики"));
        // Not found at all: the filter stays.
        Form4->Edit1->setText(QStringLiteral("Валидол"));
        Form4->BitBtn1Click();
        QCOMPARE(fx.messages(), QStringList("Запись не найдена!"));
        QVERIFY(medicines()->isFiltered());
        // Found behind the filter: the filter goes, the sort stays.
        Form4->Edit1->setText(QStringLiteral("ибупрофен"));
        Form4->BitBtn1Click();
        QCOMPARE(fx.boxes.size(), 1);
        QVERIFY(!medicines()->isFiltered());
        QCOMPARE(MedFixture::currentName(), QStringLiteral("Ибупрофен"));
        QCOMPARE(MedFixture::gridColumn(0).indexOf("Ибупрофен"), medicines()->recNo());
        QCOMPARE(MedFixture::gridColumn(0).first(), QString()); // still by name
        // Found within the filter: it stays.
        Form1->N15Click();
        choose(Form5->DBLookupComboBox1, QStringLiteral("Анальгетики"));
        Form4->Edit1->setText(QStringLiteral("ПАРАЦЕТАМОЛ"));
        Form4->BitBtn1Click();
        QVERIFY(medicines()->isFiltered());
        QCOMPARE(MedFixture::currentName(), QStringLiteral("Парацетамол"));
    }

    void searchFindsTheFirstInTheListsOrder()
    {
        MedFixture fx;
        QList<QVariantMap> rows = MedFixture::defaultMedicines();
        rows << QVariantMap{{"nazvanie", "АСПИРИН"}, {"dataizg", "2000-01-01"}};
        fx.writeRegister(rows);
        fx.start();
        Form4->Edit1->setText(QStringLiteral("аспирин"));
        Form4->BitBtn1Click();
        QCOMPARE(MedFixture::currentName(), QStringLiteral("Аспирин")); // table order: id 2 first
        Form1->N12Click(); // by date of manufacture: the 2000 one first
        Form4->BitBtn1Click();
        QCOMPARE(MedFixture::currentName(), QStringLiteral("АСПИРИН"));
    }

    void groupAndMakerListsAreAlphabetical()
    {
        MedFixture fx;
        fx.writeRegister();
        fx.start();
        auto entries = [](QComboBox* box) {
            QStringList texts;
            for (int i = 0; i < box->count(); ++i)
                texts << box->itemText(i);
            return texts;
        };
        const QStringList groups{"Анальгетики", "Антибиотики", "Вакцины", "Витамины"};
        const QStringList makers{"Медиплант", "Северфарм", "Уральский химико-фармацевтический завод"};
        QCOMPARE(entries(Form5->DBLookupComboBox1), groups);
        QCOMPARE(entries(Form5->DBLookupComboBox2), makers);
        QCOMPARE(entries(Form3->DBLookupComboBox2), groups);
        QCOMPARE(entries(Form3->DBLookupComboBox1), makers);
        // The lookups still name each medicine's own group and maker.
        QCOMPARE(MedFixture::gridColumn(2).first(), QStringLiteral("Анальгетики"));
        QCOMPARE(MedFixture::gridColumn(5).at(1), QStringLiteral("Уральский химико-фар"));
    }

    void helpWindow()
    {
        MedFixture fx;
        fx.writeRegister();
        fx.start();
        Form1->N17->trigger();
        QVERIFY(Form6->isVisible());
        QVERIFY(!Form6->Image->pixmap().isNull());
        QVERIFY(Form6->Image->pixmap().width() <= 337 && Form6->Image->pixmap().height() <= 321);
        QVERIFY(Form6->Label1->wordWrap());
        QVERIFY(!Form6->Label1->text().isEmpty());
        QCOMPARE(Form6->Label1->palette().color(QPalette::WindowText), QColor(Qt::blue));
        QTest::mouseClick(Form6->BitBtn, Qt::LeftButton);
        QVERIFY(!Form6->isVisible());
    }
};

QTEST_MAIN(SearchFilterTest)
#include "tst_searchfilter.moc"
