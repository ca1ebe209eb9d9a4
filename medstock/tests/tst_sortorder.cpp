// The alphabetical order of the names: letter case ignored, «ё» with «е», whoever wrote
// the rows; registers made before the sort keys are given them when opened, and those that
// can only be read still open.
#include "fixture.h"

#include "medicinedata.h"
#include "medicinelistwindow.h"
#include "medicinestore.h"
#include "program.h"

#include "data/dataset.h"
#include "data/dbgrid.h"

#include <QFile>
#include <QtTest>

#include <unistd.h>

using Command = MedicineListWindow::Command;

namespace {

QList<QVariantMap> medicinesNamed(const QString& field, const QStringList& names)
{
    QList<QVariantMap> medicines;
    for (const QString& name : names)
        medicines << QVariantMap{{field, name.isEmpty() ? QVariant() : QVariant(name)}};
    return medicines;
}

// The grid's Russian (Latin) names after the menu's sort by them.
QStringList sortedBy(const MedFixture& fx, bool latin)
{
    fx.chooseFromMenu(latin ? Command::SortByLatinName : Command::SortByName);
    return fx.gridColumn(latin ? 1 : 0);
}

} // namespace

class SortOrderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void namesSortAlphabetically_data()
    {
        QTest::addColumn<bool>("latin");
        QTest::addColumn<QStringList>("stored"); // in id order
        QTest::addColumn<QStringList>("shown");

        QTest::newRow("lower case among capitals")
            << false << QStringList{"валидол", "Бром", "аспирин", "Анальгин", "Аспирин", ""}
            << QStringList{"", "Анальгин", "аспирин", "Аспирин", "Бром", "валидол"};
        QTest::newRow("ё with е") << false << QStringList{"Ёлка", "Жгут", "ёж", "Еда", "Ель", "Яд"}
                                  << QStringList{"Еда", "ёж", "Ёлка", "Ель", "Жгут", "Яд"};
        QTest::newRow("Latin letters in Russian names")
            << false << QStringList{"Цитрамон", "aqua", "Анальгин", "Bromum"}
            << QStringList{"aqua", "Bromum", "Анальгин", "Цитрамон"};
        QTest::newRow("digits") << false << QStringList{"Но-шпа", "аевит", "5-НОК", "10 капель"}
                                << QStringList{"10 капель", "5-НОК", "аевит", "Но-шпа"};
        QTest::newRow("Latin names") << true << QStringList{"Zincum", "acidum", "bismuthum", "Aqua", "AQUA"}
                                     << QStringList{"acidum", "Aqua", "AQUA", "bismuthum", "Zincum"};
    }

    void namesSortAlphabetically()
    {
        QFETCH(bool, latin);
        QFETCH(QStringList, stored);
        QFETCH(QStringList, shown);
        MedFixture fx;
        fx.writeRegister(medicinesNamed(latin ? "latinskoenazvanie" : "nazvanie", stored));
        fx.start();
        QVERIFY2(fx.boxes.isEmpty(), qPrintable(fx.messages().join('|')));
        MedicineListWindow& list = fx.program().medicineList();
        QCOMPARE(sortedBy(fx, latin), shown);
        QCOMPARE(fx.medicines()->sort(), latin ? "latinskoenazvanie" : "nazvanie");
        QCOMPARE(list.grid()->model()->columnCount(), 6); // the keys are not the pharmacist's
        QVERIFY(fx.boxes.isEmpty());
    }

    void rowsOtherProgramsWriteTakeTheirPlace()
    {
        MedFixture fx;
        fx.writeRegister(medicinesNamed("nazvanie", {"Бром", "Парацетамол", "Цитрамон"}));
        fx.start();
        QCOMPARE(sortedBy(fx, false), QStringList({"Бром", "Парацетамол", "Цитрамон"}));
        // Plain statements, as the sqlite3 shell would run them: no key is given.
        fx.execute(
            "INSERT INTO lekarstva (nazvanie, latinskoenazvanie) VALUES ('ёлочные иглы', 'Pini AcUs')");
        fx.execute("UPDATE lekarstva SET nazvanie = 'аспирин' WHERE nazvanie = 'Цитрамон'");
        fx.execute("UPDATE lekarstva SET latinskoenazvanie = 'Ёж' WHERE nazvanie = 'Бром'");
        QCOMPARE(fx.storedColumn("SELECT nazvanie_key || '|' || coalesce(latinskoenazvanie_key, '-')"
                                 " FROM lekarstva ORDER BY id"),
                 QStringList({"бром|еж", "парацетамол|-", "аспирин|-", "елочные иглы|pini acus"}));
        fx.chooseFromMenu(Command::ShowAll); // «Показать все» reads the register again
        QCOMPARE(fx.gridColumn(0), QStringList({"аспирин", "Бром", "ёлочные иглы", "Парацетамол"}));
    }

    void oldRegisterIsGivenSortKeysOnce()
    {
        if (MedFixture::onServer()) QSKIP("a register file made before the keys");
        MedFixture fx;
        fx.writeRegisterWithoutSortKeys(medicinesNamed("nazvanie", {"аспирин", "Бром", "Ёд", "Анальгин"}));
        fx.start();
        QVERIFY2(fx.boxes.isEmpty(), qPrintable(fx.messages().join('|')));
        QCOMPARE(sortedBy(fx, false), QStringList({"Анальгин", "аспирин", "Бром", "Ёд"}));
        QCOMPARE(fx.storedColumn("SELECT nazvanie_key FROM lekarstva ORDER BY id"),
                 QStringList({"аспирин", "бром", "ед", "анальгин"}));
        QCOMPARE(
            fx.storedColumn("SELECT name FROM sqlite_master WHERE name LIKE '%key%' ORDER BY name"),
            QStringList({"lekarstva_gruppa_latinskoenazvanie_key", "lekarstva_gruppa_nazvanie_key",
                         "lekarstva_keys_insert", "lekarstva_keys_update", "lekarstva_latinskoenazvanie_key",
                         "lekarstva_latinskoenazvanie_key_nazvanie_key",
                         "lekarstva_latinskoenazvanie_key_srokgodnosti", "lekarstva_nazvanie_key",
                         "lekarstva_nazvanie_key_srokgodnosti", "lekarstva_proizvoditel_latinskoenazvanie_key",
                         "lekarstva_proizvoditel_nazvanie_key"}));
        QCOMPARE(fx.stored("PRAGMA integrity_check").toString(), QStringLiteral("ok"));
        // Rows the shell adds after the change get their keys too.
        fx.execute("INSERT INTO lekarstva (nazvanie) VALUES ('Аа')");
        QCOMPARE(fx.stored("SELECT nazvanie_key FROM lekarstva WHERE nazvanie = 'Аа'").toString(),
                 QStringLiteral("аа"));

        // The next start finds the keys and writes nothing.
        const QByteArray before = fx.registerBytes();
        fx.restart();
        QCOMPARE(fx.registerBytes(), before);
        QCOMPARE(sortedBy(fx, false), QStringList({"Аа", "Анальгин", "аспирин", "Бром", "Ёд"}));
        QVERIFY(fx.boxes.isEmpty());
    }

    void failedChangeOfAnOldRegisterLeavesItAsItWas()
    {
        if (MedFixture::onServer()) QSKIP("a register file made before the keys");
        MedFixture fx;
        fx.writeRegisterWithoutSortKeys();
        // The owner of this file forbids changing its medicines, so the keys cannot be filled.
        fx.execute(
            "CREATE TRIGGER frozen BEFORE UPDATE ON lekarstva BEGIN SELECT RAISE(ABORT, 'frozen'); END");
        const QByteArray before = fx.registerBytes();
        fx.start();
        QCOMPARE(fx.registerBytes(), before);
        QCOMPARE(fx.boxes.size(), 1);
        QVERIFY2(fx.boxes[0].text.contains(fx.registerPath()), qPrintable(fx.boxes[0].text));
        QVERIFY2(fx.boxes[0].text.contains("frozen"), qPrintable(fx.boxes[0].text));
    }

    // A register made before the indexes of the orders within a group or maker is given
    // them when opened, and one that SQLite may only read opens without them: either way a
    // group lists the same rows in the same order, ties in id order.
    void registerWithoutOrderIndexes_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("given the indexes") << false;
        QTest::newRow("read only, without them") << true;
    }

    void registerWithoutOrderIndexes()
    {
        if (MedFixture::onServer()) QSKIP("a register file made before the indexes");
        QFETCH(bool, readOnly);
        QList<QVariantMap> medicines;
        // Group 1: dates repeated and missing, Latin names in both cases; group 2 between.
        const char* made[] = {"2020-05-01", nullptr, "2019-01-10", "2020-05-01",
                              "2018-11-20", nullptr, "2021-03-15"};
        const char* latin[] = {"Bromum", "acidum", "Aqua", "bromum", nullptr, "Zincum", "aqua"};
        for (int i = 0; i < 7; ++i)
            medicines << QVariantMap{{"nazvanie", QStringLiteral("Лекарство %1").arg(i + 1)},
                                     {"latinskoenazvanie", latin[i] ? QVariant(latin[i]) : QVariant()},
                                     {"gruppa", i == 3 ? 2 : 1},
                                     {"dataizg", made[i] ? QVariant(made[i]) : QVariant()}};
        MedFixture fx;
        fx.writeRegister(medicines);
        const QString orderIndexes =
            "SELECT name FROM sqlite_master WHERE name GLOB 'lekarstva_gruppa_*' OR name "
            "GLOB 'lekarstva_proizvoditel_*' ORDER BY name";
        const QStringList all = fx.storedColumn(orderIndexes);
        QCOMPARE(all.size(), 8); // the names' keys and the three other orders, by group and by maker
        for (const QString& index : all)
            if (!index.endsWith("_nazvanie_key")) fx.execute("DROP INDEX " + index);
        if (readOnly) {
            QFile file(fx.registerPath());
            QVERIFY(file.open(QIODevice::ReadWrite));
            file.seek(18); // a write version above 2: SQLite opens the file for reading only
            file.write("\x03", 1);
        }
        fx.start();
        QCOMPARE(fx.storedColumn(orderIndexes).size(), readOnly ? 2 : 8);
        plat::Dataset* t = fx.medicines();
        t->setFilter("gruppa", 1);
        auto ids = [&](const QString& sort) {
            t->setSort(sort);
            QStringList shown;
            for (int i = 0; i < t->recordCount(); ++i)
                shown << t->valueAt(i, "id").toString();
            return shown.join(',');
        };
        QCOMPARE(ids("dataizg"), QStringLiteral("2,6,5,3,1,7"));
        QCOMPARE(ids("dataizg DESC"), QStringLiteral("7,1,3,5,2,6"));
        QCOMPARE(ids("latinskoenazvanie"), QStringLiteral("5,2,3,7,1,6")); // by the names' keys
    }

    void readOnlyOldRegisterOpensInStoredOrder_data()
    {
        QTest::addColumn<QString>("closed");
        QTest::newRow("file closed for writing") << "file";
        QTest::newRow("folder closed for writing") << "folder"; // no room for the journal
        QTest::newRow("file SQLite may only read") << "sqlite";
    }

    void readOnlyOldRegisterOpensInStoredOrder()
    {
        if (MedFixture::onServer()) QSKIP("a register file made before the keys");
        QFETCH(QString, closed);
        if (closed != "sqlite" && ::geteuid() == 0) QSKIP("the superuser may write into any file or folder");
        MedFixture fx;
        fx.writeRegisterWithoutSortKeys(medicinesNamed("nazvanie", {"аспирин", "Бром", "Анальгин"}));
        const QString target = closed == "folder" ? fx.folder() : fx.registerPath();
        const QFile::Permissions permissions = QFile::permissions(target);
        if (closed == "sqlite") {
            // A write version above 2 (byte 18) makes SQLite open the file for reading only.
            QFile file(target);
            QVERIFY(file.open(QIODevice::ReadWrite));
            file.seek(18);
            file.write("\x03", 1);
        } else {
            QFile::setPermissions(target, permissions & ~(QFile::WriteOwner | QFile::WriteUser |
                                                          QFile::WriteGroup | QFile::WriteOther));
        }
        auto restore = qScopeGuard([&] { QFile::setPermissions(target, permissions); });
        const QByteArray before = fx.registerBytes();
        fx.start();
        QVERIFY(fx.medicines()->isOpen());
        for (const plat::MessageRequest& box : std::as_const(fx.boxes))
            QVERIFY2(box.text.contains("изменения сохранить нельзя"), qPrintable(box.text));
        QCOMPARE(sortedBy(fx, false), QStringList({"Анальгин", "Бром", "аспирин"}));
        QCOMPARE(fx.registerBytes(), before);
    }
};

QTEST_MAIN(SortOrderTest)
#include "tst_sortorder.moc"
