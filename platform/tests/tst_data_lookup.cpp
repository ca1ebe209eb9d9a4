// Lookup fields, the data-aware lookup combo box, and finding a row by a name whatever its
// letter case.
#include "app/error.h"
#include "app/messages.h"
#include "data/dataset.h"
#include "data/dblookupcombo.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QtTest>

#include <memory>
#include <tuple>

#include "sqlitefixture.h"
#include "teststore.h"

using plat::Dataset;
using plat::DBLookupComboBox;

using testsql::errorOf;

class LookupTest : public QObject
{
    Q_OBJECT

private:
    // SQLite files, or schemas of the test server (COURSEWARE_TEST_STORE=postgresql).
    teststore::Stores m_stores;
    QString m_path;
    std::unique_ptr<Dataset> m_items;
    std::unique_ptr<Dataset> m_makers;

    // A caseless key as a trigger could keep it: Latin and Russian capitals folded, «ё» as
    // «е»; no key for a text with another letter that has a case.
    static QString caselessKey(const QString& text)
    {
        QString key;
        for (const QChar c : text) {
            // А to я is one unbroken run of code points, but Ё and ё lie outside it and need their
            // own tests.
            const bool folded = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
                                (c >= u'А' && c <= u'я') || c == u'Ё' || c == u'ё';
            // A cased letter outside these sets voids the whole key: «Éclair» gives a null string
            // at its first letter. Digits and spaces have equal lower and upper forms and go into
            // the key as they are.
            if (!folded && c.toLower() != c.toUpper()) return {};
            // «Ёжик в тумане» becomes «ежик в тумане», the same key the spelling with «е» gets, so
            // equal keys do not prove equal names.
            key += c == u'Ё' || c == u'ё' ? QChar(u'е') : folded ? c.toLower() : c;
        }
        return key;
    }

    // Fills name_key and latin_key of table m from name and latin, as another program would.
    void fillKeys(const QString& where)
    {
        const std::unique_ptr<plat::Connection> store = m_stores.connect(where);
        plat::Query rows = store->query(QStringLiteral("SELECT rowid, name, latin FROM m"));
        QList<std::tuple<qint64, QString, QString>> keys;
        while (rows.next())
            keys << std::tuple{rows.int64(0), caselessKey(rows.value(1).toString()),
                               caselessKey(rows.value(2).toString())};
        QVERIFY2(!rows.failed(), qPrintable(store->reason()));
        for (const auto& [id, name, latin] : std::as_const(keys)) {
            plat::Query update =
                store->query(QStringLiteral("UPDATE m SET name_key = ?1, latin_key = ?2 WHERE rowid = ?3"));
            update.bind(1, name);
            update.bind(2, latin);
            update.bindInt64(3, id);
            while (update.next()) {
            }
            QVERIFY2(!update.failed(), qPrintable(store->reason()));
        }
    }

    // Items with a maker key; makers with ids 1..3, one name longer than ten characters.
    void openTables()
    {
        m_path = m_stores.make(
            "CREATE TABLE makers (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT);"
            "INSERT INTO makers (name) VALUES ('Северфарм'), ('Уральский химзавод'), ('Медиплант');"
            "CREATE TABLE items (id INTEGER PRIMARY KEY AUTOINCREMENT, title TEXT, maker INTEGER);"
            "INSERT INTO items (title, maker) VALUES ('a', 2), ('b', 9), ('c', NULL), ('d', '3');");
        m_makers = std::make_unique<Dataset>();
        m_stores.placeOn(*m_makers, m_path);
        m_makers->setTableName("makers");
        m_makers->open();
        m_items = std::make_unique<Dataset>();
        m_stores.placeOn(*m_items, m_path);
        m_items->setTableName("items");
        m_items->addLookupField({"makerName", "maker", m_makers.get(), "id", "name", 10});
        m_items->open();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_stores.isValid());
        plat::setMessageHook([](const plat::MessageRequest&) { return QMessageBox::Ok; });
    }

    void lookupFieldReadsTheOtherTable()
    {
        openTables();
        QStringList shown;
        for (int i = 0; i < m_items->recordCount(); ++i)
            shown << m_items->valueAt(i, "MakerName").toString();
        // Cut to its size; nothing for a key without a row or a blank key; a key kept as
        // text matches the number.
        QCOMPARE(shown, QStringList({"Уральский ", "", "", "Медиплант"}));
        // Field names match in any letter case. hasField knows the lookup field, though fieldNames
        // lists only the table's own columns.
        QVERIFY(m_items->hasField("makername"));
        QCOMPARE(m_items->fieldNames(), QStringList({"id", "title", "maker"}));
        QCOMPARE(m_items->declaredType("makerName"), QStringLiteral("TEXT"));
        QVERIFY(m_items->value("makerName").isValid());

        // Another window renames a maker: the lookup follows.
        m_makers->moveTo(1);
        // Rows count from 0, so moveTo(1) went to maker 2, the one item 'a' points to. The new
        // name must show without a refresh of the items.
        m_makers->setValue("name", "Урал");
        m_makers->post();
        QCOMPARE(m_items->value("makerName").toString(), QStringLiteral("Урал"));

        // Setting the lookup field by a name writes that row's key.
        m_items->setValue("makerName", "Северфарм");
        QCOMPARE(m_items->value("maker").toLongLong(), qint64(1));
        m_items->post();
        // The post above left the row in Browse. A refused name must not open an edit, which the
        // state check below confirms.
        QCOMPARE(errorOf([&] { m_items->setValue("makerName", "Нет такого"); }),
                 QStringLiteral(
                     "Значения \"Нет такого\" нет в таблице makers: поле \"makerName\" таблицы items не "
                     "изменено."));
        QCOMPARE(m_items->state(), Dataset::State::Browse);
        m_makers->close();
        // Without an open makers table the name reads as null, not as an error or as the last name
        // shown.
        QVERIFY(m_items->value("makerName").isNull());
    }

    void boundComboFollowsTheRowAndWritesTheKey()
    {
        openTables();
        DBLookupComboBox box;
        box.bind(m_items.get(), "makerName");
        QCOMPARE(box.count(), 3);
        QCOMPARE(box.itemText(1), QStringLiteral("Уральский химзавод")); // the list shows whole names
        // The first item has maker 2, which is the second entry of the list, at index 1.
        QCOMPARE(box.currentText(), QStringLiteral("Уральский химзавод"));
        m_items->next();
        QCOMPARE(box.currentIndex(), -1); // key 9 has no maker
        QVERIFY(box.keyValue().isNull());

        QSignalSpy chosen(&box, &DBLookupComboBox::entryChosen);
        // chooseEntry acts like a person's choice: it signals, puts the item in Edit and writes
        // key 3, that of the third entry.
        box.chooseEntry(2);
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(m_items->state(), Dataset::State::Edit);
        QCOMPARE(m_items->value("maker").toLongLong(), qint64(3));
        QCOMPARE(m_makers->asString("name"), QStringLiteral("Медиплант")); // the list table follows
        m_items->cancel();
        // Cancel brought back key 9, which no maker has, so the box must drop the entry just
        // chosen.
        QCOMPARE(box.currentIndex(), -1);

        // A maker added to the list table appears in the list.
        m_makers->append();
        m_makers->setValue("name", "Новый");
        m_makers->post();
        // The post alone must make the box read its list again; nothing here rebinds or refreshes
        // it.
        QCOMPARE(box.count(), 4);
        QCOMPARE(box.itemText(3), QStringLiteral("Новый"));
    }

    void wheelChangesOnlyAFocusedBox_data()
    {
        QTest::addColumn<bool>("bound");
        QTest::newRow("bound to a lookup field") << true;
        QTest::newRow("unbound list") << false;
    }

    void wheelChangesOnlyAFocusedBox()
    {
        QFETCH(bool, bound);
        openTables();
        QWidget window;
        auto* other = new QLineEdit(&window);
        auto* box = new DBLookupComboBox(&window);
        box->move(0, 40);
        if (bound)
            box->bind(m_items.get(), "makerName");
        else {
            box->setListSource(m_makers.get(), "id", "name");
            box->chooseEntry(0);
        }
        const int shown = box->currentIndex();
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());
        QSignalSpy chosen(box, &DBLookupComboBox::entryChosen);
        auto roll = [box] {
            const QPointF at(box->width() / 2.0, box->height() / 2.0);
            QWheelEvent wheel(at, box->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(box, &wheel);
        };
        // Rolled over while scrolling past: nothing changes, and the focus stays.
        roll();
        QCOMPARE(box->currentIndex(), shown);
        QCOMPARE(chosen.count(), 0);
        QVERIFY(other->hasFocus());
        QCOMPARE(m_items->state(), Dataset::State::Browse);
        QCOMPARE(m_items->value("maker").toLongLong(), qint64(2));

        // With the focus the wheel chooses as before.
        box->setFocus();
        QTRY_VERIFY(box->hasFocus());
        roll();
        QCOMPARE(box->currentIndex(), shown + 1);
        if (bound) {
            QCOMPARE(m_items->value("maker").toLongLong(), qint64(3));
            m_items->cancel();
        }
    }

    void unboundComboKeepsItsChoice()
    {
        openTables();
        DBLookupComboBox box;
        box.setListSource(m_makers.get(), "id", "name");
        QCOMPARE(box.currentIndex(), -1);
        QSignalSpy chosen(&box, &DBLookupComboBox::entryChosen);
        box.chooseEntry(1);
        box.chooseEntry(1); // the same entry again is a choice again
        QCOMPARE(chosen.count(), 2);
        QCOMPARE(box.keyValue().toLongLong(), qint64(2));
        // The list table follows the choice. Its rows count from 0, so recNo 1 is the maker with
        // id 2.
        QCOMPARE(m_makers->recNo(), 1);
        // Moving the list table elsewhere does not change the choice shown.
        m_makers->first();
        QCOMPARE(box.currentIndex(), 1);
        // Nor does the list being read again.
        m_makers->refresh();
        QCOMPARE(box.currentText(), QStringLiteral("Уральский химзавод"));
        box.setKeyValue(3);
        QCOMPARE(box.currentText(), QStringLiteral("Медиплант"));
        // Setting the key from code shows the entry but sends no signal, so the count stays at 2.
        QCOMPARE(chosen.count(), 2);
        // Keyboard choices count too.
        QTest::keyClick(&box, Qt::Key_Up);
        QCOMPARE(chosen.count(), 3);
        // Up went from the third entry to the second, whose key is 2.
        QCOMPARE(box.keyValue().toLongLong(), qint64(2));
    }

    void locateIgnoringCase_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("found"); // the row's tag; empty: none

        QTest::newRow("cyrillic, upper") << "name" << QVariant("АСПИРИН") << "r1";
        QTest::newRow("cyrillic, mixed") << "name" << QVariant("аСпИрИн") << "r1";
        QTest::newRow("ё and Ё") << "name" << QVariant("ЁЖИК В ТУМАНЕ") << "r3";
        QTest::newRow("latin") << "latin" << QVariant("acidum ACETYLSALICYLICUM") << "r1";
        QTest::newRow("whole value only") << "name" << QVariant("аспир") << "";
        QTest::newRow("longer than stored") << "name" << QVariant("аспирин форте") << "";
        // Its 42 letters allow 2^42 mixes of upper and lower case, so the index of names cannot be
        // searched by trying every spelling.
        QTest::newRow("many letters to fold")
            << "latin" << QVariant("valerianae officinalis rhizomata cum radicibus") << "r4";
        // The column's TEXT type turns the inserted number 5 into the text '5', which has no
        // letters to fold.
        QTest::newRow("digits only: exact") << "name" << QVariant("5") << "r5";
        // An empty search value finds the row whose name is NULL.
        QTest::newRow("blank") << "name" << QVariant("") << "r6";
        // Both r2 «ВИТАМИН» and r7 «Витамин» match; the earlier row must be the one found.
        QTest::newRow("first of two spellings, in order") << "name" << QVariant("витамин") << "r2";
        // Both spellings share the key «ежик в тумане», so a search by key must still compare the
        // names themselves and turn r3 down.
        QTest::newRow("е is not ё") << "name" << QVariant("ежик в тумане") << "";
        // caselessKey gives a null string for both spellings, so the keyed run has to find r8 by
        // some other way than the key.
        QTest::newRow("a letter the key does not fold") << "latin" << QVariant("ÉCLAIR") << "r8";
    }

    // Each case twice: with the names' index only, and with a caseless key column beside
    // each name (as a trigger would keep it) that the search may look up instead. Both
    // must find the same row.
    void locateIgnoringCase()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(QString, found);
        const QString path = m_stores.make(
            "CREATE TABLE m (tag TEXT, name TEXT, latin TEXT, g INTEGER, name_key TEXT, latin_key TEXT);"
            "CREATE INDEX m_name ON m (name);"
            "INSERT INTO m VALUES ('r0', 'Парацетамол', 'Paracetamolum', 1, NULL, NULL);"
            "INSERT INTO m VALUES ('r1', 'Аспирин', 'Acidum acetylsalicylicum', 2, NULL, NULL);"
            "INSERT INTO m VALUES ('r2', 'ВИТАМИН', 'Vitaminum', 1, NULL, NULL);"
            "INSERT INTO m VALUES ('r3', 'Ёжик в тумане', 'Erinaceus', 1, NULL, NULL);"
            "INSERT INTO m VALUES ('r4', 'Валериана', 'Valerianae officinalis rhizomata cum radicibus', 1,"
            " NULL, NULL);"
            "INSERT INTO m VALUES ('r5', 5, NULL, 1, NULL, NULL);"
            "INSERT INTO m VALUES ('r6', NULL, 'Nihil', 1, NULL, NULL);"
            "INSERT INTO m VALUES ('r7', 'Витамин', 'Vitaminum', 1, NULL, NULL);"
            "INSERT INTO m VALUES ('r8', 'Эклер', 'Éclair', 1, NULL, NULL);");
        fillKeys(path);
        for (const bool keyed : {false, true}) {
            Dataset ds;
            m_stores.placeOn(ds, path);
            ds.setTableName("m");
            if (keyed) {
                ds.setCaselessKey("name", "name_key", caselessKey);
                ds.setCaselessKey("latin", "latin_key", caselessKey);
            }
            ds.open();
            ds.last();
            const char* how = keyed ? "by the key" : "by the index of names";
            const bool located = ds.locate(field, value, Dataset::LocateOption::CaseInsensitive);
            QVERIFY2(located == !found.isEmpty(), how);
            QVERIFY2(ds.asString("tag") == (found.isEmpty() ? QStringLiteral("r8") : found), how);
            QVERIFY2(ds.containsValue(field, value, Dataset::LocateOption::CaseInsensitive) ==
                         !found.isEmpty(),
                     how);
        }
    }

    void locateIgnoringCaseStaysInTheFilter()
    {
        const QString path =
            m_stores.make("CREATE TABLE m (name TEXT, g INTEGER, name_key TEXT, latin TEXT, latin_key TEXT);"
                          "INSERT INTO m (name, g) VALUES ('Йод', 1), ('Бинт', 2), ('йод', 2);");
        fillKeys(path);
        for (const bool keyed : {false, true}) {
            Dataset ds;
            m_stores.placeOn(ds, path);
            ds.setTableName("m");
            if (keyed) ds.setCaselessKey("name", "name_key", caselessKey);
            ds.open();
            ds.setSort("name DESC");
            ds.setFilter("g", 2);
            QVERIFY(ds.locate("name", "ЙОД", Dataset::LocateOption::CaseInsensitive));
            QCOMPARE(ds.asString("name"), QStringLiteral("йод"));
            QVERIFY(!ds.locate("name", "Вата", Dataset::LocateOption::CaseInsensitive));
            // Hidden by the filter, but there: containsValue sees the whole table.
            ds.setFilter("g", 3);
            QVERIFY(!ds.locate("name", "бинт", Dataset::LocateOption::CaseInsensitive));
            QVERIFY(ds.containsValue("name", "бинт", Dataset::LocateOption::CaseInsensitive));
            QVERIFY(!ds.containsValue("name", "бинт"));
            QVERIFY(ds.containsValue("name", "Бинт"));
        }
    }
};

QTEST_MAIN(LookupTest)
#include "tst_data_lookup.moc"
