// Find as you type: the box over the medicine list that lists, as the pharmacist types,
// the medicines whose Russian or Latin name holds the text anywhere. Its rules as tables
// of cases on both stores (COURSEWARE_TEST_STORE=postgresql runs them on the test server),
// through the store's index and, in the file, through the plain reading of the keys the
// index stands in for, which must find the same; then the box itself in the windows.
#include "fixture.h"

#include "findbar.h"
#include "medicinedata.h"
#include "medicinefinder.h"
#include "medicinelistwindow.h"
#include "medicinestore.h"
#include "program.h"

#include "app/guard.h"
#include "data/connection.h"
#include "data/dataset.h"
#include "data/dbgrid.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>

using Ids = QList<qint64>;

namespace {

QVariantMap medicine(const QVariant& name, const QVariant& latin, const QVariant& group,
                     const QVariant& maker)
{
    return {{"nazvanie", name},      {"latinskoenazvanie", latin}, {"gruppa", group},
            {"proizvoditel", maker}, {"dataizg", "2020-01-01"},    {"srokgodnosti", "2030-01-01"}};
}

// The fixture's six medicines and some whose names test the rules: «ё», capitals, quotes,
// and the characters LIKE and FTS5's query language give a meaning of their own.
QList<QVariantMap> findMedicines()
{
    QList<QVariantMap> medicines = MedFixture::defaultMedicines();
    medicines << medicine("Ёлочный бальзам", "Balsamum \"Abies\" 50%", 3, 1) // 7
              << medicine("Серёжка_1", "Amentum", 2, 1)                      // 8
              << medicine("Таблетка-1", "TABULETTA", 2, 3)                   // 9
              << medicine("СИРОП ОТ КАШЛЯ", "Sirupus AND pectoralis", 1, 2)  // 10
              << medicine("Пластырь 💊💊", "Emplastrum", 2, 2);                // 11
    return medicines;
}

Ids idsOf(const FindResult& result)
{
    Ids ids;
    for (const FoundMedicine& found : result.medicines)
        ids << found.id;
    std::sort(ids.begin(), ids.end());
    return ids;
}

} // namespace

class FindAsYouTypeTest : public QObject
{
    Q_OBJECT

    void addRuleCases()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("filterField");
        QTest::addColumn<QVariant>("filterValue");
        QTest::addColumn<Ids>("expected");
        const QString none;
        const QVariant all;
        // Where in the name, and which name.
        QTest::newRow("inside a Russian name") << "цетам" << none << all << Ids{1};
        QTest::newRow("start of a Russian name") << "Аспир" << none << all << Ids{2};
        QTest::newRow("end of a Russian name") << "профен" << none << all << Ids{5};
        QTest::newRow("inside a Latin name") << "cetam" << none << all << Ids{1};
        QTest::newRow("a word of a Latin name") << "acidum" << none << all << Ids{2, 4};
        QTest::newRow("across a space") << "н C" << none << all << Ids{4};
        QTest::newRow("the whole name") << "Амоксициллин" << none << all << Ids{3};
        QTest::newRow("longer than any name") << "Парацетамол 500 мг" << none << all << Ids{};
        QTest::newRow("not there") << "нетакого" << none << all << Ids{};
        // Letter case, Cyrillic as Latin.
        QTest::newRow("Russian capitals") << "ЦЕТАМ" << none << all << Ids{1};
        QTest::newRow("Latin capitals") << "ACIDUM ASC" << none << all << Ids{4};
        QTest::newRow("lower case finds capitals") << "сироп от" << none << all << Ids{10};
        QTest::newRow("mixed case") << "tAbUlEtTa" << none << all << Ids{9};
        // «ё» as «е», either way.
        QTest::newRow("е finds ё") << "елочн" << none << all << Ids{7};
        QTest::newRow("ё finds ё") << "ёлочн" << none << all << Ids{7};
        QTest::newRow("Ё finds ё inside") << "СЕРЁЖ" << none << all << Ids{8};
        QTest::newRow("ё finds е") << "цётам" << none << all << Ids{1};
        // Characters with a meaning of their own in the stores' languages are themselves.
        QTest::newRow("percent sign") << "50%" << none << all << Ids{7};
        QTest::newRow("underscore is no wildcard") << "ка_1" << none << all << Ids{8};
        QTest::newRow("hyphen") << "ка-1" << none << all << Ids{9};
        QTest::newRow("double quotes") << "\"Abies\"" << none << all << Ids{7};
        QTest::newRow("an FTS operator word") << "s AND p" << none << all << Ids{10};
        QTest::newRow("asterisk") << "amol*" << none << all << Ids{};
        // Texts too short for a trigram.
        QTest::newRow("two letters") << "ин" << none << all << Ids{2, 3, 4};
        QTest::newRow("two Latin capitals") << "UM" << none << all << Ids{1, 2, 3, 4, 5, 7, 8, 11};
        QTest::newRow("one letter") << "ф" << none << all << Ids{5};
        QTest::newRow("one ё") << "Ё" << none << all << Ids{1, 5, 7, 8, 9};
        QTest::newRow("one space") << " " << none << all << Ids{2, 4, 7, 10, 11};
        QTest::newRow("one percent sign") << "%" << none << all << Ids{7};
        QTest::newRow("one underscore") << "_" << none << all << Ids{8};
        QTest::newRow("two letters ending a name") << "ен" << none << all << Ids{5};
        QTest::newRow("two capitals ending a name") << "ля" << none << all << Ids{10};
        QTest::newRow("one letter, some names ending in it") << "л" << none << all << Ids{1, 3, 7, 9, 10, 11};
        QTest::newRow("one digit ending names") << "1" << none << all << Ids{8, 9};
        QTest::newRow("two letters none holds") << "щъ" << none << all << Ids{};
        QTest::newRow("one letter none holds") << "щ" << none << all << Ids{};
        QTest::newRow("the index's end of a name") << QString(2, QChar(1)) << none << all << Ids{};
        QTest::newRow("empty") << "" << none << all << Ids{};
        QTest::newRow("two characters beyond the basic plane") << "💊💊" << none << all << Ids{11};
        QTest::newRow("three beyond the basic plane") << "ь 💊" << none << all << Ids{11};
        // Among the medicines a choice of group or maker shows.
        QTest::newRow("group chosen") << "acidum"
                                      << "gruppa" << QVariant(3) << Ids{4};
        QTest::newRow("maker chosen") << "acidum"
                                      << "proizvoditel" << QVariant(2) << Ids{2, 4};
        QTest::newRow("short text, group chosen") << "ин"
                                                  << "gruppa" << QVariant(1) << Ids{2};
        QTest::newRow("group with none of them") << "цетам"
                                                 << "gruppa" << QVariant(2) << Ids{};
        QTest::newRow("blank maker chosen") << "tinc"
                                            << "proizvoditel" << QVariant() << Ids{6};
    }

private Q_SLOTS:
    void rules_data() { addRuleCases(); }
    void rules()
    {
        QFETCH(QString, text);
        QFETCH(QString, filterField);
        QFETCH(QVariant, filterValue);
        QFETCH(Ids, expected);
        MedFixture fx;
        fx.writeRegister(findMedicines());
        std::unique_ptr<plat::Connection> store = fx.connect();
        const medfind::StoreAbilities abilities = medfind::abilitiesOf(*store);
        QVERIFY(abilities.sortKeys);
        QVERIFY(abilities.findIndex);
        QVERIFY(abilities.shortIndex);
        const FindRequest request{text, filterField, filterValue};
        const FindResult found = medfind::findMedicines(*store, abilities, request);
        QCOMPARE(idsOf(found), expected);
        QVERIFY(!found.more);
        QCOMPARE(found.text, text);
        // One or two characters found through the index at once, as when the first
        // medicines of a large register hold too few of them.
        medfind::StoreAbilities indexAtOnce = abilities;
        indexAtOnce.firstRead = 0;
        QCOMPARE(idsOf(medfind::findMedicines(*store, indexAtOnce, request)), expected);
        if (store->kind() == plat::Connection::Kind::SQLite) {
            // A choice of group or maker searched through the index, as one of many
            // medicines is.
            medfind::StoreAbilities throughIndex = abilities;
            throughIndex.readChoiceUpTo = 0;
            QCOMPARE(idsOf(medfind::findMedicines(*store, throughIndex, request)), expected);
            // The keys read row by row, as a file without the index is searched.
            const FindResult scanned = medfind::findMedicines(*store, {true, false}, request);
            QCOMPARE(idsOf(scanned), expected);
            // And a register so old it lacks the keys: each computed from its name.
            const FindResult computed = medfind::findMedicines(*store, {false, false}, request);
            QCOMPARE(idsOf(computed), expected);
        }
    }

    // The index follows every write to the names, by the program or any other tool.
    void indexFollowsWrites_data()
    {
        QTest::addColumn<QString>("write");
        QTest::addColumn<QString>("text");
        QTest::addColumn<Ids>("expected");
        QTest::newRow("added")
            << "INSERT INTO lekarstva (nazvanie, latinskoenazvanie) VALUES ('Новоцетамин', 'Novum')"
            << "воцета" << Ids{12};
        QTest::newRow("added, found by Latin")
            << "INSERT INTO lekarstva (nazvanie, latinskoenazvanie) VALUES ('Н', 'NoVuM')"
            << "novu" << Ids{12};
        QTest::newRow("renamed: new name found") << "UPDATE lekarstva SET nazvanie = 'Парамол' WHERE id = 1"
                                                 << "парамол" << Ids{1};
        QTest::newRow("renamed: old name gone") << "UPDATE lekarstva SET nazvanie = 'Парамол' WHERE id = 1"
                                                << "цетам" << Ids{};
        QTest::newRow("Latin renamed") << "UPDATE lekarstva SET latinskoenazvanie = 'Ёжик' WHERE id = 3"
                                       << "ежик" << Ids{3};
        QTest::newRow("name blanked") << "UPDATE lekarstva SET nazvanie = NULL WHERE id = 5"
                                      << "профен" << Ids{};
        QTest::newRow("other field changed") << "UPDATE lekarstva SET gruppa = 2 WHERE id = 5"
                                             << "профен" << Ids{5};
        QTest::newRow("deleted") << "DELETE FROM lekarstva WHERE id = 2"
                                 << "acidum" << Ids{4};
        QTest::newRow("all deleted") << "DELETE FROM lekarstva"
                                     << "acidum" << Ids{};
        QTest::newRow("added with a name of one letter")
            << "INSERT INTO lekarstva (nazvanie, latinskoenazvanie) VALUES ('Щ', 'Q')"
            << "щ" << Ids{12};
        QTest::newRow("added with names of two letters")
            << "INSERT INTO lekarstva (nazvanie, latinskoenazvanie) VALUES ('Щи', 'Qi')"
            << "QI" << Ids{12};
        QTest::newRow("added with a capital neither Latin nor Russian")
            << "INSERT INTO lekarstva (nazvanie, latinskoenazvanie) VALUES ('Мазь Ω', 'Unguentum')"
            << "Ω" << Ids{12};
        QTest::newRow("renamed: its old last letters gone")
            << "UPDATE lekarstva SET nazvanie = 'Ибупро' WHERE id = 5"
            << "ен" << Ids{};
    }
    void indexFollowsWrites()
    {
        QFETCH(QString, write);
        QFETCH(QString, text);
        QFETCH(Ids, expected);
        MedFixture fx;
        fx.writeRegister(findMedicines());
        fx.execute(write);
        std::unique_ptr<plat::Connection> store = fx.connect();
        medfind::StoreAbilities abilities = medfind::abilitiesOf(*store);
        QCOMPARE(idsOf(medfind::findMedicines(*store, abilities, {text, {}, {}})), expected);
        abilities.firstRead = 0;
        QCOMPARE(idsOf(medfind::findMedicines(*store, abilities, {text, {}, {}})), expected);
        if (store->kind() == plat::Connection::Kind::SQLite) {
            // The index holds exactly the names' keys: FTS5's own check of an external-
            // content table reads them all against it.
            QVERIFY2(store->exec(QStringLiteral("INSERT INTO lekarstva_find (lekarstva_find, rank) "
                                                "VALUES ('integrity-check', 1)")),
                     qPrintable(store->reason()));
        }
    }

    // More matches than the box lists: the first ones, said as such.
    void manyMatches()
    {
        QList<QVariantMap> medicines;
        for (int i = 0; i < medfind::FindLimit + 20; ++i)
            medicines << medicine(QStringLiteral("Раствор %1").arg(i, 3, 10, QLatin1Char('0')), "Solutio", 1,
                                  1);
        MedFixture fx;
        fx.writeRegister(medicines);
        std::unique_ptr<plat::Connection> store = fx.connect();
        const medfind::StoreAbilities abilities = medfind::abilitiesOf(*store);
        for (const QString& text : {QStringLiteral("раств"), QStringLiteral("р")}) {
            const FindResult found = medfind::findMedicines(*store, abilities, {text, {}, {}});
            QCOMPARE(found.medicines.size(), medfind::FindLimit);
            QVERIFY(found.more);
            // The first ones entered, listed by name.
            QCOMPARE(found.medicines.first().name, QStringLiteral("Раствор 000"));
            QCOMPARE(found.medicines.last().name, QStringLiteral("Раствор 099"));
        }
        const FindResult exact =
            medfind::findMedicines(*store, abilities, {QStringLiteral("вор 11"), {}, {}});
        QCOMPARE(exact.medicines.size(), 10);
        QVERIFY(!exact.more);
    }

    // A register made before the find index is given it at the next start, filled from
    // the names already there, and the index then follows the program's own writes.
    void olderRegisterGetsTheIndex()
    {
        if (MedFixture::onServer()) QSKIP("about the register file");
        MedFixture fx;
        fx.writeRegisterWithoutSortKeys(findMedicines());
        fx.start();
        QCOMPARE(fx.stored("SELECT count(*) FROM sqlite_master WHERE name IN ('lekarstva_find', "
                           "'lekarstva_find_insert', 'lekarstva_find_update', 'lekarstva_find_delete')")
                     .toInt(),
                 4);
        std::unique_ptr<plat::Connection> store = fx.connect();
        const medfind::StoreAbilities abilities = medfind::abilitiesOf(*store);
        QVERIFY(abilities.findIndex);
        QCOMPARE(idsOf(medfind::findMedicines(*store, abilities, {"ЕЛОЧ", {}, {}})), Ids{7});
        QVERIFY(store->exec(QStringLiteral(
            "INSERT INTO lekarstva_find (lekarstva_find, rank) VALUES ('integrity-check', 1)")));
        // A file whose index lost a trigger (a tool dropped it) has it made again and refilled.
        fx.stop();
        fx.execute(QStringLiteral("DROP TRIGGER lekarstva_find_update"));
        fx.execute(QStringLiteral("UPDATE lekarstva SET nazvanie = 'Пихтовый бальзам' WHERE id = 7"));
        fx.start();
        store = fx.connect();
        QCOMPARE(idsOf(medfind::findMedicines(*store, medfind::abilitiesOf(*store), {"пихтов", {}, {}})),
                 Ids{7});
        QCOMPARE(idsOf(medfind::findMedicines(*store, medfind::abilitiesOf(*store), {"елочн", {}, {}})),
                 Ids{});
        QVERIFY(store->exec(QStringLiteral(
            "INSERT INTO lekarstva_find (lekarstva_find, rank) VALUES ('integrity-check', 1)")));

        // An index made before the names' ends were indexed: while the file keeps it, one
        // or two characters are read from the keys; the next start makes it again, ends
        // and all.
        store.reset();
        fx.stop();
        fx.execute(QStringLiteral(
            "DROP TABLE lekarstva_find; DROP VIEW lekarstva_find_text;"
            "CREATE VIRTUAL TABLE lekarstva_find USING fts5(nazvanie_key, latinskoenazvanie_key,"
            " content='lekarstva', content_rowid='id', tokenize='trigram');"
            "INSERT INTO lekarstva_find (lekarstva_find) VALUES ('rebuild')"));
        const FindRequest lastLetters{QStringLiteral("ен"), {}, {}};
        store = fx.connect();
        medfind::StoreAbilities older = medfind::abilitiesOf(*store);
        QVERIFY(older.findIndex);
        QVERIFY(!older.shortIndex);
        older.firstRead = 0;
        QCOMPARE(idsOf(medfind::findMedicines(*store, older, lastLetters)), Ids{5});
        store.reset();
        fx.start();
        store = fx.connect();
        medfind::StoreAbilities remade = medfind::abilitiesOf(*store);
        QVERIFY(remade.shortIndex);
        remade.firstRead = 0;
        QCOMPARE(idsOf(medfind::findMedicines(*store, remade, lastLetters)), Ids{5});
        QCOMPARE(idsOf(medfind::findMedicines(*store, remade, {"пихтов", {}, {}})), Ids{7});
        QVERIFY(store->exec(QStringLiteral(
            "INSERT INTO lekarstva_find (lekarstva_find, rank) VALUES ('integrity-check', 1)")));
    }

    // The box in the main window: what it lists, and where a choice leads.
    void boxInTheWindow()
    {
        MedFixture fx;
        fx.writeRegister(findMedicines());
        fx.start();
        MedicineListWindow& list = fx.program().medicineList();
        FindBar* bar = list.findBar();
        QSignalSpy shown(bar, &FindBar::resultsShown);
        const auto listed = [bar] {
            QStringList texts;
            for (int i = 0; i < bar->results()->count(); ++i)
                texts << bar->results()->item(i)->text();
            return texts;
        };

        // Typed key by key: the list follows, by Russian name as the grid sorts.
        typeText(bar->edit(), QStringLiteral("ACI"));
        QTRY_COMPARE(listed(),
                     QStringList({"Аспирин — Acidum acetylsalicylicum", "Витамин C — Acidum ascorbinicum"}));
        QCOMPARE(bar->summary(), QStringLiteral("Найдено: 2"));
        QVERIFY(bar->results()->isVisibleTo(&list));

        // Enter takes the first one; a later one is chosen from the list.
        QTest::keyClick(bar->edit(), Qt::Key_Return);
        QCOMPARE(fx.currentName(), QStringLiteral("Аспирин"));
        bar->focusBox();
        QTest::keyClick(bar->edit(), Qt::Key_Down); // into the list, on its first
        QTest::keyClick(bar->results(), Qt::Key_Down);
        QTest::keyClick(bar->results(), Qt::Key_Return);
        QCOMPARE(fx.currentName(), QStringLiteral("Витамин C"));

        // Each key starts a search; only the latest text's result is shown.
        shown.clear();
        bar->setText(QStringLiteral("а"));
        bar->setText(QStringLiteral("ам"));
        bar->setText(QStringLiteral("бальз"));
        QTRY_COMPARE(listed(), QStringList({"Ёлочный бальзам — Balsamum \"Abies\" 50%"}));
        QTRY_VERIFY(!shown.isEmpty());

        // Enter before the list of what was typed takes its first medicine once it comes,
        // never one of the list still shown for the text before.
        bar->setText(QStringLiteral("профен"));
        QTest::keyClick(bar->edit(), Qt::Key_Return);
        QTRY_COMPARE(fx.currentName(), QStringLiteral("Ибупрофен"));

        bar->setText(QStringLiteral("нетакого"));
        QTRY_COMPARE(bar->summary(), QStringLiteral("Не найдено"));
        QVERIFY(!bar->results()->isVisibleTo(&list));

        // With a group chosen, only its medicines; another choice searches again.
        bar->setText(QStringLiteral("ин"));
        QTRY_COMPARE(listed().size(), 3);
        fx.medicines()->setFilter(QStringLiteral("gruppa"), 1);
        QTRY_COMPARE(listed(), QStringList({"Аспирин — Acidum acetylsalicylicum"}));
        fx.medicines()->clearFilter();
        QTRY_COMPARE(listed().size(), 3);

        // Esc empties the box and gives the keyboard back to the grid.
        QTest::keyClick(bar->edit(), Qt::Key_Escape);
        QCOMPARE(bar->edit()->text(), QString());
        QVERIFY(!bar->results()->isVisibleTo(&list));
        QCOMPARE(bar->summary(), QString());
    }

    // The finder's own connection is closed with the program like the others: the last of
    // them sets the register back from WAL, whichever it is.
    void registerAtRestAfterFinding()
    {
        if (MedFixture::onServer()) QSKIP("about the register file");
        MedFixture fx;
        fx.writeRegister(findMedicines());
        fx.start();
        FindBar* bar = fx.program().medicineList().findBar();
        bar->setText(QStringLiteral("профен"));
        QTRY_COMPARE(bar->results()->count(), 1);
        fx.medicines()->setValue(medstore::medicine::LatinName, QStringLiteral("Ibuprofenum novum"));
        fx.medicines()->post(); // a store switches the file to WAL
        bar->setText(QStringLiteral("novum"));
        QTRY_COMPARE(bar->results()->count(), 1);
        fx.stop();
        QCOMPARE(fx.stored("PRAGMA journal_mode").toString(), QStringLiteral("delete"));
        QVERIFY(!QFile::exists(fx.registerPath() + "-wal"));
    }

    // A store that refuses the search is said once, naming the table and the file, not at
    // every key typed after.
    void refusedSearchSaidOnce()
    {
        if (MedFixture::onServer()) QSKIP("about the register file");
        MedFixture fx;
        fx.writeRegister(findMedicines());
        fx.start();
        FindBar* bar = fx.program().medicineList().findBar();
        bar->setText(QStringLiteral("профен"));
        QTRY_COMPARE(bar->results()->count(), 1);
        // Another program takes the index away under the running finder.
        fx.execute(QStringLiteral("DROP TABLE lekarstva_find"));
        QSignalSpy shown(bar, &FindBar::resultsShown);
        for (const QString& text : {QStringLiteral("профе"), QStringLiteral("проф"), QStringLiteral("про")}) {
            shown.clear();
            bar->setText(text);
            QVERIFY(shown.wait(10000));
            QCOMPARE(bar->summary(), QStringLiteral("Ошибка поиска"));
        }
        QCOMPARE(fx.messages().size(), 1);
        QVERIFY2(fx.messages().first().contains(QStringLiteral("lekarstva")) &&
                     fx.messages().first().contains(fx.registerPath()),
                 qPrintable(fx.messages().first()));
        QVERIFY(!bar->results()->isVisibleTo(&fx.program().medicineList()));
    }

    // A medicine another workstation deleted after it was listed: said, and the list's
    // row stays where it was.
    void chosenMedicineGone()
    {
        MedFixture fx;
        fx.writeRegister(findMedicines());
        fx.start();
        FindBar* bar = fx.program().medicineList().findBar();
        bar->setText(QStringLiteral("профен"));
        QTRY_COMPARE(bar->results()->count(), 1);
        fx.execute(QStringLiteral("DELETE FROM lekarstva WHERE id = 5"));
        fx.medicines()->refresh();
        const QString before = fx.currentName();
        plat::guarded([&] { bar->chooseResult(0); });
        QCOMPARE(fx.currentName(), before);
        QVERIFY2(!fx.messages().isEmpty() && fx.messages().last().contains(QStringLiteral("Ибупрофен")),
                 qPrintable(fx.messages().join('\n')));
    }
};

QTEST_MAIN(FindAsYouTypeTest)
#include "tst_findastype.moc"
