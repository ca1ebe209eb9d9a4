/*
 * Checks plat::Dataset, a cursor over one table, from opening and typed reading to editing,
 * sorting, filtering, paging and following other writers. A test makes its own store from SQL,
 * places a Dataset on it, acts through the Dataset, and then looks at the store through a separate
 * connection, so what it compares is what was committed and not what the Dataset remembers. The
 * same tests run on SQLite files or on schemas of a PostgreSQL server, and the few that fit just
 * one of them skip themselves on the other. Errors are compared by their Russian text, which
 * errorOf takes from the thrown plat::Error.
 */
#include "app/error.h"
#include "data/dataset.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

#include "data/connection.h"

#include "sqlitefixture.h"
#include "teststore.h"

#include <memory>

using plat::Dataset;

using testsql::errorOf;

// The private helpers forward to m_stores, so a test body names a store by one string, whichever
// kind it is. Stores are not shared between tests: a fixture call makes a new one, which lets a
// test delete, rename or lock rows without upsetting the next.
class DatasetTest : public QObject
{
    Q_OBJECT

private:
    // Holds the files openErrors makes by hand, apart from the folder m_stores keeps. The server
    // test also uses its path as a host where nothing listens.
    QTemporaryDir m_dir;
    int m_fileNo = 0;
    // SQLite files, or schemas of the test server (COURSEWARE_TEST_STORE=postgresql).
    teststore::Stores m_stores;
    // Initialised from m_stores, so it has to stay declared after it: members are initialised in
    // the order of their declaration.
    const bool m_onServer = m_stores.onServer();

    QString makeDb(const QString& sql) { return m_stores.make(sql); }
    void execSql(const QString& where, const QString& sql) { m_stores.execSql(where, sql); }
    // Reads through a connection of its own, so a value still pending in a Dataset, or written in
    // a transaction that is not committed, does not show here.
    QVariant storedValue(const QString& where, const QString& sql)
    {
        return m_stores.storedValue(where, sql);
    }
    QString storedText(const QString& where, const QString& sql) { return m_stores.storedText(where, sql); }
    QString location(const QString& where) const { return m_stores.location(where); }
    void placeOn(Dataset& ds, const QString& where) const { m_stores.placeOn(ds, where); }
    void openTable(Dataset& ds, const QString& where, const QString& table) const
    {
        m_stores.openTable(ds, where, table);
    }

    // Five rows for locate: duplicates, a real next to a whole number, case and blanks.
    QString locateFixture()
    {
        // The tags r0 to r4 are also the row positions. N holds 5 twice (r1 and r3), r2 is blank
        // in N, X and S, and S has 'Abc', 'abc' and 'Abc ' to tell letter case and a trailing
        // blank apart.
        return makeDb(QStringLiteral("CREATE TABLE t (N INTEGER, X REAL, S TEXT, Tag TEXT);"
                                     "INSERT INTO t VALUES (1, 2.5, 'Abc', 'r0');"
                                     "INSERT INTO t VALUES (5, 5.0, 'abc', 'r1');"
                                     "INSERT INTO t VALUES (NULL, NULL, '', 'r2');"
                                     "INSERT INTO t VALUES (5, 7, 'Abc ', 'r3');"
                                     "INSERT INTO t VALUES (7, 3, 'абв', 'r4');"));
    }

    QString goodsFixture()
    {
        // The ids come out as 1 to 4 in this order, and many tests count on them. Aspirin is there
        // twice, at 30 (id 2) and 20 (id 4), the groups alternate 1, 2, 1, 2, and Qty is left
        // NULL, which the check allows; a negative Qty is the way tests get a post refused.
        return makeDb(QStringLiteral(
            "CREATE TABLE goods (id INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT, Price REAL, Grp INTEGER,"
            "  Qty INTEGER CHECK (Qty IS NULL OR Qty >= 0));"
            "INSERT INTO goods (Name, Price, Grp) VALUES ('Bint', 10, 1);"
            "INSERT INTO goods (Name, Price, Grp) VALUES ('Aspirin', 30, 2);"
            "INSERT INTO goods (Name, Price, Grp) VALUES ('Vata', 5, 1);"
            "INSERT INTO goods (Name, Price, Grp) VALUES ('Aspirin', 20, 2);"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Fixes the default locale, so that number texts do not change with the settings of the
        // machine the tests run on.
        QLocale::setDefault(QLocale::c());
    }

    void fieldNamesIgnoreLetterCase()
    {
        const QString path = makeDb(QStringLiteral("CREATE TABLE wopr1 (N INTEGER, Kk INTEGER, Memo1 TEXT);"
                                                   "INSERT INTO wopr1 VALUES (3, 1, 'x');"));
        Dataset ds;
        // The table is asked for in another letter case than it was created in. The field names
        // must still come back as declared, while reads and writes accept them in any case.
        openTable(ds, path, QStringLiteral("WOPR1"));
        QCOMPARE(ds.fieldNames(), QStringList({"N", "Kk", "Memo1"}));
        for (const char* name : {"KK", "kk", "Kk"}) {
            QVERIFY(ds.hasField(QLatin1String(name)));
            QCOMPARE(ds.asInteger(QLatin1String(name)), qint64(1));
        }
        ds.setValue(QStringLiteral("MEMO1"), QStringLiteral("y"));
        ds.post();
        QCOMPARE(storedValue(path, "SELECT Memo1 FROM wopr1").toString(), QStringLiteral("y"));
    }

    void typedReads_data()
    {
        QTest::addColumn<QString>("stored"); // SQL literal put into the field
        QTest::addColumn<QString>("read");   // integer, float or string
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("error");

        // The messages name the field as the table declares it, Memo1_x, although the integer read
        // below asks for memo1_x and the string read for Memo1_X.
        const QString blankInt = QStringLiteral("Поле \"Memo1_x\" таблицы wopr1 пусто: нужно целое число.");
        const QString blankFloat = QStringLiteral("Поле \"Memo1_x\" таблицы wopr1 пусто: нужно число.");
        const QString blankText = QStringLiteral("Поле \"Memo1_x\" таблицы wopr1 пусто: нужен текст.");
        QTest::newRow("null as integer") << "NULL"
                                         << "integer"
                                         << "" << blankInt;
        QTest::newRow("empty text as integer") << "''"
                                               << "integer"
                                               << "" << blankInt;
        QTest::newRow("null as float") << "NULL"
                                       << "float"
                                       << "" << blankFloat;
        QTest::newRow("empty text as string") << "''"
                                              << "string"
                                              << "" << blankText;
        QTest::newRow("null as string") << "NULL"
                                        << "string"
                                        << "" << blankText;
        QTest::newRow("text as integer")
            << "'abc'"
            << "integer"
            << "" << QStringLiteral("Поле \"Memo1_x\" таблицы wopr1 содержит \"abc\": это не целое число.");
        QTest::newRow("text as float")
            << "'12a'"
            << "float"
            << "" << QStringLiteral("Поле \"Memo1_x\" таблицы wopr1 содержит \"12a\": это не число.");
        QTest::newRow("whole number") << "42"
                                      << "integer"
                                      << "42"
                                      << "";
        // A half goes to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. Rounding
        // halves away from zero would give 3 and -3, so these rows fail if the rounding is
        // replaced by the common kind.
        QTest::newRow("half rounds down to even") << "2.5"
                                                  << "integer"
                                                  << "2"
                                                  << "";
        QTest::newRow("half rounds up to even") << "3.5"
                                                << "integer"
                                                << "4"
                                                << "";
        QTest::newRow("negative half to even") << "-2.5"
                                               << "integer"
                                               << "-2"
                                               << "";
        QTest::newRow("below half") << "2.4999"
                                    << "integer"
                                    << "2"
                                    << "";
        // Text holding a number is read as one: blanks around it are dropped here, and the next
        // row takes a comma as the decimal sign.
        QTest::newRow("numeric text as integer") << "' 12 '"
                                                 << "integer"
                                                 << "12"
                                                 << "";
        QTest::newRow("comma text as float") << "'3,5'"
                                             << "float"
                                             << "3.5"
                                             << "";
        QTest::newRow("integer as string") << "7"
                                           << "string"
                                           << "7"
                                           << "";
        // The sum in binary is slightly above 0.3 (0.30000000000000004 with all its digits). The
        // text must show the short form, without that tail.
        QTest::newRow("real in general format") << "0.1 + 0.2"
                                                << "string"
                                                << "0.3"
                                                << "";
        QTest::newRow("whole real as string") << "5.0"
                                              << "string"
                                              << "5"
                                              << "";
        QTest::newRow("text as string") << "'Вода'"
                                        << "string"
                                        << "Вода"
                                        << "";
        // One blank is a value, while the empty text counts as null. The isNull check at the end
        // of the test covers the same border.
        QTest::newRow("blank text is a text") << "' '"
                                              << "string"
                                              << " "
                                              << "";
    }

    void typedReads()
    {
        QFETCH(QString, stored);
        QFETCH(QString, read);
        QFETCH(QString, expected);
        QFETCH(QString, error);
        if (m_onServer) QSKIP("a column of no type, holding any kind of value, is SQLite's own");
        // No declared type, so the value stays exactly as the literal gives it.
        const QString path = makeDb(QStringLiteral("CREATE TABLE wopr1 (N INTEGER, Memo1_x);"
                                                   "INSERT INTO wopr1 VALUES (1, %1);")
                                        .arg(stored));
        Dataset ds;
        openTable(ds, path, QStringLiteral("wopr1"));
        QString result;
        // When the read throws, errorOf returns the message and result stays empty. When it does
        // not, the message is "<no error>", so one call serves both kinds of row.
        const QString message = errorOf([&] {
            if (read == QLatin1String("integer"))
                result = QString::number(ds.asInteger(QStringLiteral("memo1_x")));
            else if (read == QLatin1String("float"))
                result = QString::number(ds.asFloat(QStringLiteral("Memo1_x")));
            else
                result = ds.asString(QStringLiteral("Memo1_X"));
        });
        if (error.isEmpty()) {
            QCOMPARE(message, QStringLiteral("<no error>"));
            QCOMPARE(result, expected);
        } else {
            QCOMPARE(message, error);
        }
        // Checked for the failing rows and the good ones alike: isNull is true for NULL and for
        // the empty text, and does not throw where a typed read would.
        QCOMPARE(ds.isNull(QStringLiteral("Memo1_x")), stored == "NULL" || stored == "''");
    }

    void readsThatCannotBeAnswered()
    {
        const QString path = makeDb(QStringLiteral("CREATE TABLE wopr1 (N INTEGER);"));
        Dataset ds;
        placeOn(ds, path);
        ds.setTableName(QStringLiteral("wopr1"));
        // A closed dataset answers with its own message even for a field the table has. The
        // message about a missing field comes only after open().
        QCOMPARE(errorOf([&] { ds.value("N"); }), QStringLiteral("Таблица не открыта: wopr1"));
        QCOMPARE(errorOf([&] { ds.asInteger("N"); }), QStringLiteral("Таблица не открыта: wopr1"));
        ds.open();
        QCOMPARE(errorOf([&] { ds.value("X"); }), QStringLiteral("Нет поля \"X\" в таблице wopr1"));
        // An empty table reads blank; a typed read is the blank-field error.
        QVERIFY(ds.value("N").isNull());
        QVERIFY(errorOf([&] { ds.asInteger("N"); }).contains("\"N\""));
        // No rows means no position: recNo is -1, and bof and eof are both true, so a loop in
        // either direction ends before its first step.
        QCOMPARE(ds.recNo(), -1);
        QVERIFY(ds.bof() && ds.eof());
        ds.close();
        ds.close(); // a second close does nothing
        QCOMPARE(ds.state(), Dataset::State::Inactive);
        QCOMPARE(errorOf([&] { ds.value("N"); }), QStringLiteral("Таблица не открыта: wopr1"));
    }

    void locate_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("expectedTag"); // empty: not found

        QTest::newRow("first of duplicates") << "N" << QVariant(5) << "r1";
        // Numbers match by value, whatever their type: the key 5.0 finds the integer 5, and in the
        // next row the key 5 finds the real 5.0.
        QTest::newRow("real key finds whole number") << "n" << QVariant(5.0) << "r1";
        QTest::newRow("whole key finds real") << "X" << QVariant(5) << "r1";
        QTest::newRow("fraction") << "X" << QVariant(2.5) << "r0";
        QTest::newRow("text is case-sensitive") << "S" << QVariant("abc") << "r1";
        QTest::newRow("trailing blank counts") << "S" << QVariant("Abc") << "r0";
        // The table holds the same letters in lower case. SQLite's own case-insensitive comparison
        // folds ASCII letters alone, so Cyrillic gets a row of its own.
        QTest::newRow("cyrillic case counts") << "S" << QVariant("АБВ") << "";
        // Blank matches blank: a null key finds the NULL in N and, in the next row, the empty text
        // in S. The last row is the counterpart: the number 0 must not match the NULL.
        QTest::newRow("null finds null") << "N" << QVariant() << "r2";
        QTest::newRow("null finds empty text") << "S" << QVariant() << "r2";
        QTest::newRow("empty text is null") << "S" << QVariant(QString()) << "r2";
        QTest::newRow("no such number") << "N" << QVariant(6) << "";
        QTest::newRow("number is not blank") << "N" << QVariant(0) << "";
    }

    void locate()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(QString, expectedTag);
        Dataset ds;
        openTable(ds, locateFixture(), QStringLiteral("t"));
        ds.last(); // a search starts at the first row, not at the current one
        // Attached after last(), so it counts nothing but the move made by locate.
        QSignalSpy moved(&ds, &Dataset::currentChanged);
        const bool found = ds.locate(field, value);
        QCOMPARE(found, !expectedTag.isEmpty());
        // When nothing is found, the cursor stays where it was, on r4. No row expects r4 as its
        // hit, so a successful search always moves, and the signal count below can tell the two
        // apart.
        QCOMPARE(ds.asString("Tag"), expectedTag.isEmpty() ? QStringLiteral("r4") : expectedTag);
        QCOMPARE(moved.count(), found ? 1 : 0);
        QCOMPARE(ds.state(), Dataset::State::Browse);
    }

    void locateFollowsSortAndFilter()
    {
        Dataset ds;
        openTable(ds, goodsFixture(), QStringLiteral("goods"));
        // "First match" means first in the order shown. By falling price the Aspirin at 30 comes
        // before the one at 20, by rising price it is the other way round.
        ds.setSort(QStringLiteral("Price DESC"));
        QVERIFY(ds.locate("Name", "Aspirin"));
        QCOMPARE(ds.asFloat("Price"), 30.0);
        ds.setSort(QStringLiteral("Price"));
        QVERIFY(ds.locate("Name", "Aspirin"));
        QCOMPARE(ds.asFloat("Price"), 20.0);
        // Group 1 by price is Vata (5), then Bint (10), so Bint stands at place 1. Both Aspirin
        // rows are in group 2 and cannot be found while the filter holds.
        ds.setFilter(QStringLiteral("Grp"), 1);
        QVERIFY(!ds.locate("Name", "Aspirin")); // filtered out
        QVERIFY(ds.locate("Name", "Bint"));
        QCOMPARE(ds.recNo(), 1);
    }

    void locateOnLargeTable()
    {
        // The recursive query makes 200,000 rows named name1 to name200000, with N one more than
        // the row's position: name199999 is at 199998. The search goes nearly to the end of the
        // table.
        const QString path = makeDb(
            QStringLiteral("CREATE TABLE big (N INTEGER, Name TEXT);"
                           "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 200000)"
                           "  INSERT INTO big SELECT i, 'name' || i FROM c;"));
        Dataset ds;
        openTable(ds, path, QStringLiteral("big"));
        QCOMPARE(ds.recordCount(), 200000);
        QVERIFY(ds.locate("Name", "name199999"));
        QCOMPARE(ds.recNo(), 199998);
        QCOMPARE(ds.asInteger("N"), qint64(199999));
        // How long it takes is bench_platform's figure.
    }

    void editAndPostPersist()
    {
        const QString path = goodsFixture();
        Dataset ds;
        openTable(ds, path, QStringLiteral("goods"));
        QSignalSpy states(&ds, &Dataset::stateChanged);
        QSignalSpy values(&ds, &Dataset::valuesChanged);
        ds.setValue("Name", "Bandage");
        QCOMPARE(ds.state(), Dataset::State::Edit);
        QCOMPARE(ds.asString("Name"), QStringLiteral("Bandage"));
        QCOMPARE(values.count(), 1);
        // Not on disk before the post...
        QCOMPARE(storedValue(path, "SELECT Name FROM goods WHERE id = 1").toString(), QStringLiteral("Bint"));
        ds.setValue("Price", "");
        ds.post();
        QCOMPARE(ds.state(), Dataset::State::Browse);
        // Two changes of state for two values and one post: the first setValue enters Edit, the
        // second finds it already there, and the post returns to Browse.
        QCOMPARE(states.count(), 2);
        // ...and on disk after it, as another connection sees it; the empty text is NULL.
        QCOMPARE(storedValue(path, "SELECT Name FROM goods WHERE id = 1").toString(),
                 QStringLiteral("Bandage"));
        // Counted with IS NULL because an empty text left in the column could look the same
        // through a plain read.
        QCOMPARE(storedValue(path, "SELECT count(*) FROM goods WHERE id = 1 AND Price IS NULL").toInt(), 1);
        Dataset other;
        openTable(other, path, QStringLiteral("goods"));
        QCOMPARE(other.asString("Name"), QStringLiteral("Bandage"));
        QVERIFY(other.isNull("Price"));

        // cancel drops pending values
        ds.setValue("Name", "Gauze");
        ds.cancel();
        QCOMPARE(ds.state(), Dataset::State::Browse);
        QCOMPARE(ds.asString("Name"), QStringLiteral("Bandage"));
        QCOMPARE(values.count(), 4);
    }

    void refusedPostKeepsTheRow()
    {
        const QString path = goodsFixture();
        Dataset ds;
        openTable(ds, path, QStringLiteral("goods"));
        ds.setValue("Name", "Kept");
        // Breaks the table's check on Qty, while the Name set before it is valid. Both belong to
        // one post, so neither may reach the store.
        ds.setValue("Qty", -1);
        const QString message = errorOf([&] { ds.post(); });
        QVERIFY2(message.contains(QStringLiteral("значение нарушает ограничение таблицы")) &&
                     message.contains(location(path)) && message.contains("goods"),
                 qPrintable(message));
        // A refused post must not lose what was typed: the state stays Edit and the pending Name
        // is still readable, so that the person can correct it and try again.
        QCOMPARE(ds.state(), Dataset::State::Edit);
        QCOMPARE(ds.asString("Name"), QStringLiteral("Kept"));
        // Leaving the row tries the post again and stays when it is refused.
        QVERIFY(
            errorOf([&] { ds.next(); }).contains(QStringLiteral("значение нарушает ограничение таблицы")));
        QCOMPARE(ds.recNo(), 0);
        QCOMPARE(ds.state(), Dataset::State::Edit);
        QCOMPARE(storedValue(path, "SELECT Name FROM goods WHERE id = 1").toString(), QStringLiteral("Bint"));
        // With Qty corrected, moving on is enough to store the row: next() posts both pending
        // values, and the store then reads "Kept" followed by 3.
        ds.setValue("Qty", 3);
        ds.next();
        QCOMPARE(storedValue(path, "SELECT Name || Qty FROM goods WHERE id = 1").toString(),
                 QStringLiteral("Kept3"));
    }

    void postWhileAnotherProgramHoldsTheFile()
    {
        const QString path = goodsFixture();
        Dataset ds;
        openTable(ds, path, QStringLiteral("goods"));
        // Another program holds the table for writing: SQLite's write lock on the file, or
        // another PC's lock on the server's table.
        sqlite3* holder = nullptr;
        std::unique_ptr<plat::Connection> serverHolder;
        if (m_onServer) {
            serverHolder = plat::connectToServer(path);
            // A table lock on the server lasts until its transaction ends, so the transaction has
            // to be opened first. EXCLUSIVE mode holds off other writers but lets plain reads
            // through.
            QVERIFY(serverHolder->begin());
            QVERIFY(serverHolder->exec(QStringLiteral("LOCK TABLE goods IN EXCLUSIVE MODE")));
        } else {
            sqlite3_open(path.toUtf8().constData(), &holder);
            // BEGIN IMMEDIATE takes the write lock at once. A plain BEGIN would wait for the first
            // write and lock nobody out here.
            QCOMPARE(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        }
        ds.setValue("Name", "Locked");
        const QString message = errorOf([&] { ds.post(); });
        // The holder lets go before the checks, since the post repeated further down needs the
        // table free.
        if (m_onServer) {
            serverHolder->rollback();
        } else {
            sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(holder);
        }
        const QString busy = m_onServer ? QStringLiteral("занята другим компьютером")
                                        : QStringLiteral("занят другой программой");
        QVERIFY2(message.contains(busy) && message.contains(location(path)), qPrintable(message));
        // Being locked out counts like any other refusal: the values stay pending, so the later
        // post needs no new setValue.
        QCOMPARE(ds.state(), Dataset::State::Edit);
        ds.post(); // the lock is gone: the same values go in
        QCOMPARE(storedValue(path, "SELECT Name FROM goods WHERE id = 1").toString(),
                 QStringLiteral("Locked"));
    }

    // The kill test counts a store as reported by its courseware.store line: one per write,
    // only once the commit holds, naming the row and never a value.
    void storeLinesFollowCommits()
    {
        // Static because a Qt message handler is a plain function pointer, and the lambda given
        // for it cannot capture. The list outlives the test for the same reason, hence the clear.
        static QStringList lines;
        lines.clear();
        const QtMessageHandler previous =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext& context, const QString& message) {
                if (QLatin1String(context.category) == QLatin1String("courseware.store")) lines << message;
            });
        // Turns on the info messages of this one category, without which the handler would have
        // nothing to collect.
        QLoggingCategory::setFilterRules(QStringLiteral("courseware.store.info=true"));
        // A failing QVERIFY or QCOMPARE returns from the test early. The guard still puts back the
        // old handler and rules then, so later tests are not left with this one's.
        const auto restore = qScopeGuard([previous] {
            QLoggingCategory::setFilterRules(QString());
            qInstallMessageHandler(previous);
        });
        const QString path = goodsFixture();
        Dataset ds;
        openTable(ds, path, QStringLiteral("goods"));
        // The fixture used ids 1 to 4, so the appended row gets rowid 5, as the first expected
        // line says.
        ds.append();
        ds.setValue("Name", "codeword-iod");
        ds.post();
        ds.locate("Name", "Vata");
        ds.setValue("Price", 6);
        ds.post();
        ds.remove();
        // Refused by the table's check, or gone to another program: nothing stored, nothing said.
        ds.first();
        ds.setValue("Qty", -1);
        QVERIFY(!errorOf([&] { ds.post(); }).isEmpty());
        ds.cancel();
        // The row is deleted from outside while it is still current in the dataset. The update
        // then finds no row to change, and this must be reported as an error, not passed over as a
        // store.
        execSql(path, QStringLiteral("DELETE FROM goods WHERE id = 1"));
        ds.setValue("Price", 11);
        QVERIFY(errorOf([&] { ds.post(); }).contains(QStringLiteral("удалена другой программой")));
        ds.cancel();
        const QString table = location(path) + QStringLiteral(" goods ");
        // The whole list is compared, so an extra line from either refused post fails the test,
        // and so does a line that contains the name stored above.
        QCOMPARE(
            lines,
            QStringList({QStringLiteral("stored ") + table + QStringLiteral("insert rowid 5 changes 1"),
                         QStringLiteral("stored ") + table + QStringLiteral("update rowid 3 changes 1"),
                         QStringLiteral("stored ") + table + QStringLiteral("delete rowid 3 changes 1")}));
    }

    // All actions start from place 1 of four rows with a price pending. The expected places follow
    // from that: next gives 2, locate finds Bint at 0, insert opens the new row at 1 itself, and a
    // closed dataset has no place, so -1.
    void leavingTheRowPostsIt_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("recNoAfter");
        QTest::newRow("next") << "next" << 2;
        QTest::newRow("prior") << "prior" << 0;
        QTest::newRow("first") << "first" << 0;
        QTest::newRow("last") << "last" << 3;
        QTest::newRow("moveTo") << "moveTo" << 3;
        QTest::newRow("locate") << "locate" << 0;
        QTest::newRow("refresh") << "refresh" << 1;
        QTest::newRow("insert") << "insert" << 1;
        QTest::newRow("sort") << "sort" << 2; // groups 1, 1, 2, 2 by rowid: id 2 is third
        QTest::newRow("close") << "close" << -1;
    }

    void leavingTheRowPostsIt()
    {
        QFETCH(QString, action);
        QFETCH(int, recNoAfter);
        const QString path = goodsFixture();
        Dataset ds;
        openTable(ds, path, QStringLiteral("goods"));
        ds.moveTo(1);
        // The pending value belongs to id 2. There is no post() in this test: storing it is the
        // job of the action chosen below.
        ds.setValue("Price", 31.5);
        if (action == "next")
            ds.next();
        else if (action == "prior")
            ds.prior();
        else if (action == "first")
            ds.first();
        else if (action == "last")
            ds.last();
        else if (action == "moveTo")
            ds.moveTo(3);
        else if (action == "locate")
            QVERIFY(ds.locate("Name", "Bint"));
        else if (action == "refresh")
            ds.refresh();
        else if (action == "insert")
            ds.insert();
        else if (action == "sort")
            ds.setSort("Grp");
        else if (action == "close")
            ds.close();
        // Asked of the store by id, because after the action the dataset stands on another row or
        // is closed.
        QCOMPARE(storedValue(path, "SELECT Price FROM goods WHERE id = 2").toDouble(), 31.5);
        QCOMPARE(ds.recNo(), recNoAfter);
        QCOMPARE(ds.state(), action == "insert"  ? Dataset::State::Insert
                             : action == "close" ? Dataset::State::Inactive
                                                 : Dataset::State::Browse);
    }

    void insertAppendRemove()
    {
        const QString path = goodsFixture();
        Dataset ds;
        openTable(ds, path, QStringLiteral("goods"));
        QSignalSpy rows(&ds, &Dataset::rowsChanged);

        ds.moveTo(1);
        // The new row opens at the current place and pushes the old one down: the blank row is at
        // 1 and id 2 moves to 2. It already counts in recordCount, before anything is stored.
        ds.insert();
        QCOMPARE(ds.state(), Dataset::State::Insert);
        QCOMPARE(ds.recordCount(), 5);
        QCOMPARE(ds.recNo(), 1);
        QVERIFY(ds.isNull("Name"));
        QCOMPARE(ds.valueAt(2, "Name").toString(), QStringLiteral("Aspirin")); // the row pushed down
        ds.setValue("Name", "Iod");
        ds.post();
        // The new row takes its place in table order (the end) and stays current, with the
        // key SQLite gave it.
        QCOMPARE(ds.recordCount(), 5);
        // Once posted, the row leaves the place where it was typed, 1, for the one its key gives
        // it, 4, and the cursor goes along with it.
        QCOMPARE(ds.recNo(), 4);
        QCOMPARE(ds.asString("Name"), QStringLiteral("Iod"));
        QCOMPARE(ds.asInteger("id"), qint64(5));
        QCOMPARE(storedValue(path, "SELECT Name FROM goods WHERE id = 5").toString(), QStringLiteral("Iod"));

        // Cancelling an append goes back to the row that was current.
        ds.moveTo(2);
        ds.append();
        // With five rows stored, the appended one is at 5, and eof is true on it. Cancelling must
        // return to place 2, not to the last row.
        QCOMPARE(ds.recNo(), 5);
        QVERIFY(ds.eof());
        ds.cancel();
        QCOMPARE(ds.recNo(), 2);
        QCOMPARE(ds.recordCount(), 5);
        QCOMPARE(storedValue(path, "SELECT count(*) FROM goods").toInt(), 5);

        // Removing: the next row becomes current, or the new last one.
        ds.remove();
        QCOMPARE(ds.recNo(), 2);
        QCOMPARE(ds.asString("Name"), QStringLiteral("Aspirin"));
        ds.last();
        ds.remove();
        QCOMPARE(ds.recNo(), 2);
        QCOMPARE(ds.recordCount(), 3);
        // The two databases have different aggregates for joining ids into one text, so the query
        // is written once for each.
        QCOMPARE(storedValue(path, m_onServer ? "SELECT string_agg(id::text, ',' ORDER BY id) FROM goods"
                                              : "SELECT group_concat(id) FROM goods")
                     .toString(),
                 QStringLiteral("1,2,4"));
        QVERIFY(rows.count() >= 5);
    }

    void emptyTable()
    {
        const QString path = makeDb(QStringLiteral("CREATE TABLE reg (Nom INTEGER, Word TEXT);"));
        Dataset ds;
        openTable(ds, path, QStringLiteral("reg"));
        QVERIFY(ds.isEmpty());
        QVERIFY(!ds.locate("Word", "x"));
        // Removing from an empty table is an error with a message of its own, unlike a search in
        // it, which simply finds nothing.
        QCOMPARE(errorOf([&] { ds.remove(); }), QStringLiteral("Таблица reg пуста: удалять нечего."));
        // Editing a table without rows starts a new row, as setValue does through edit().
        ds.setValue("Word", "abc");
        QCOMPARE(ds.state(), Dataset::State::Insert);
        // Refreshing leaves the row, so it posts the new one first and then reads the table again.
        // That is why the row is both counted and stored afterwards.
        ds.refresh();
        QCOMPARE(ds.recordCount(), 1);
        QCOMPARE(ds.recNo(), 0);
        QCOMPARE(storedValue(path, "SELECT Word FROM reg").toString(), QStringLiteral("abc"));
        ds.remove();
        QCOMPARE(ds.recNo(), -1);
        QVERIFY(ds.bof() && ds.eof());
    }

    void walkingWithBofAndEof()
    {
        Dataset ds;
        openTable(ds, goodsFixture(), QStringLiteral("goods"));
        QStringList names;
        // eof turns true only when next() is called on the last row and cannot move, not on
        // reaching that row. Otherwise this loop would miss the second Aspirin. The cursor remains
        // on the last row, at 3; bof works the same way going back.
        for (ds.first(); !ds.eof(); ds.next())
            names << ds.asString("Name");
        QCOMPARE(names, QStringList({"Bint", "Aspirin", "Vata", "Aspirin"}));
        QCOMPARE(ds.recNo(), 3);
        names.clear();
        for (ds.last(); !ds.bof(); ds.prior())
            names << ds.asString("Name");
        QCOMPARE(names.size(), 4);
        QCOMPARE(ds.recNo(), 0);
    }

    void sortAndFilter()
    {
        const QString path = goodsFixture();
        Dataset ds;
        openTable(ds, path, QStringLiteral("goods"));
        ds.moveTo(2); // Vata
        QSignalSpy moved(&ds, &Dataset::currentChanged);
        ds.setSort(QStringLiteral("name desc, Price"));
        // Reads the ids through valueAt, which leaves the cursor alone, so the signal counts in
        // this test come from sorting and filtering only.
        auto order = [&] {
            QStringList ids;
            for (int i = 0; i < ds.recordCount(); ++i)
                ids << ds.valueAt(i, "id").toString();
            return ids.join(',');
        };
        // Names descending give Vata (3), Bint (1) and the two Aspirins, which the second key puts
        // in order of price: 20 (id 4) before 30 (id 2).
        QCOMPARE(order(), QStringLiteral("3,1,4,2"));
        QCOMPARE(ds.asString("Name"), QStringLiteral("Vata")); // still current, now first
        QCOMPARE(ds.recNo(), 0);
        // The same row is still current, so there is no signal, although its place went from 2 to
        // 0.
        QCOMPARE(moved.count(), 0);

        // An unknown field is refused before anything changes: the sort in force stays as it was,
        // down to the letter case it was given in.
        QCOMPARE(errorOf([&] { ds.setSort("Cost"); }), QStringLiteral("Нет поля \"Cost\" в таблице goods"));
        QCOMPARE(ds.sort(), QStringLiteral("name desc, Price"));

        ds.setFilter("grp", 2);
        QCOMPARE(order(), QStringLiteral("4,2"));
        QCOMPARE(ds.recNo(), 0);
        QCOMPARE(moved.count(), 1); // Vata left the filter
        ds.last();
        ds.setFilter("Grp", "2"); // a text key matches numerically in a number column
        QCOMPARE(ds.asInteger("id"), qint64(2));
        // A row edited out of the filter leaves the dataset when posted.
        ds.setValue("Grp", 1);
        ds.post();
        QCOMPARE(order(), QStringLiteral("4"));
        ds.clearFilter();
        ds.setSort({});
        QCOMPARE(order(), QStringLiteral("1,2,3,4"));

        // All four prices are set, so a filter for a blank price shows no rows.
        ds.setFilter("Price", QVariant());
        QCOMPARE(ds.recordCount(), 0);
        ds.close();
        // Sort and filter set while closed apply at open.
        ds.setSort("Price DESC");
        ds.setFilter("Grp", 1);
        ds.open();
        // Id 2 has been in group 1 since the edit above, so the group by falling price is id 2
        // (30), id 1 (10) and id 3 (5).
        QCOMPARE(order(), QStringLiteral("2,1,3"));
    }

    // setFilterBelow: the rows whose field is not blank and orders before the value, read
    // whole or by pages, in any order; and the equality filter of the same value is
    // another view with its own count.
    void filterBelow_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("below");
        QTest::addColumn<QString>("sort");
        QTest::addColumn<QString>("ids");
        // Id 2 is the day itself and id 5 the same day with a time; neither is below the bare
        // date. Ids 3 and 4 are NULL and empty, and a blank field is never below anything, so they
        // appear in no row of this table.
        QTest::newRow("dates before a day") << "d" << QVariant("2027-01-02") << ""
                                            << "1,7";
        QTest::newRow("a time on the day is before the next") << "d" << QVariant("2027-01-03") << ""
                                                              << "1,2,5,7";
        QTest::newRow("in the order asked") << "d" << QVariant("2027-01-03") << "d DESC"
                                            << "5,2,1,7";
        // 'Z' (id 6) comes before 'a' by its byte, 5A against 61. A collation that follows a
        // language would sort it after 'a' and lose the row.
        QTest::newRow("texts by their bytes") << "d" << QVariant("a") << ""
                                              << "1,2,5,6,7";
        QTest::newRow("below a blank: none") << "d" << QVariant() << ""
                                             << "";
        QTest::newRow("below an empty text: none") << "d" << QVariant(QString("")) << ""
                                                   << "";
        // The values under 6 are -3 (id 5), 0 (id 7) and 5 (id 1), listed in the order of n.
        QTest::newRow("numbers") << "n" << QVariant(6) << "n"
                                 << "5,7,1";
        // The text key has to be compared as a number. Compared as text, 10 would come before 6
        // and bring in id 2.
        QTest::newRow("a number given as text") << "n" << QVariant("6") << ""
                                                << "1,5,7";
    }
    void filterBelow()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, below);
        QFETCH(QString, sort);
        QFETCH(QString, ids);
        const QString path = makeDb(QStringLiteral(
            "CREATE TABLE t (id INTEGER PRIMARY KEY AUTOINCREMENT, d TEXT, n INTEGER);"
            "INSERT INTO t (d, n) VALUES ('2027-01-01', 5), ('2027-01-02', 10), (NULL, NULL), ('', 7),"
            "  ('2027-01-02T10:00', -3), ('Z', 20), ('2026-12-31', 0);"));
        // Both ways of reading must show the same rows. The small paging numbers spread even this
        // table of seven rows over pages, and isPaged proves that the intended way was really
        // taken.
        for (const bool paged : {false, true}) {
            Dataset ds;
            if (paged) ds.setPaging(2, 2);
            openTable(ds, path, QStringLiteral("t"));
            QCOMPARE(ds.isPaged(), paged);
            ds.setSort(sort);
            ds.setFilterBelow(field, below);
            QVERIFY(ds.filtersBelow());
            QStringList shown;
            for (int i = 0; i < ds.recordCount(); ++i)
                shown << ds.valueAt(i, "id").toString();
            QCOMPARE(shown.join(','), ids);
            if (!ids.isEmpty()) {
                ds.last();
                // Jumping to the end is checked apart from reading by index, as it has to find the
                // last row of the filtered order, not of the table.
                QCOMPARE(ds.asString("id"), ids.split(',').constLast());
            }
        }

        // The same value as an equality filter, then below again: each its own rows.
        Dataset ds;
        openTable(ds, path, QStringLiteral("t"));
        ds.setFilter("d", "2027-01-02");
        QVERIFY(!ds.filtersBelow());
        QCOMPARE(ds.recordCount(), 1);
        ds.setFilterBelow("d", "2027-01-02");
        // Two rows are below the day (ids 1 and 7), one is equal to it. If a count were remembered
        // by field and value alone, the second filter would show the first one's count.
        QCOMPARE(ds.recordCount(), 2);
        ds.setFilter("d", "2027-01-02");
        QCOMPARE(ds.recordCount(), 1);
        ds.clearFilter();
        QVERIFY(!ds.filtersBelow());
        QCOMPARE(ds.recordCount(), 7);
    }

    // A filter that hides the current row: the first row after it in the order becomes
    // current (the last when none comes after), read whole or by pages.
    void rowHiddenByAFilterGivesWayToTheNext_data()
    {
        QTest::addColumn<QString>("sort");
        QTest::addColumn<qint64>("current");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("below");
        QTest::addColumn<qint64>("expected");
        // By name the rows run a, b, c (3, 9, 10), d, e, f, g, h. Group 1 hides d (id 4), and the
        // next row of that group is e (id 5).
        QTest::newRow("the next of the group by name") << "name" << qint64(4) << "g" << QVariant(1) << false
                                                       << qint64(5);
        // Going down from d the next name is c, held by ids 3, 9 and 10. Equal names keep the
        // order of their ids even when the names descend, so it is 3.
        QTest::newRow("the next in a descending order") << "name DESC" << qint64(4) << "g" << QVariant(1) << false
                                                        << qint64(3);
        QTest::newRow("the next in the table's order") << "" << qint64(6) << "g" << QVariant(1) << false
                                                       << qint64(7);
        // Id 9 is in the middle of the three equal names. The id has to break the tie: id 3 has
        // the same name and group 1 too, but comes before it.
        QTest::newRow("ties: the next of the same name") << "name" << qint64(9) << "g" << QVariant(1) << false
                                                         << qint64(10);
        // Nothing follows h, so the last row of group 2 by name is taken: of b, c, d and f that is
        // f, id 6.
        QTest::newRow("none after it: the last") << "name" << qint64(8) << "g" << QVariant(2) << false
                                                 << qint64(6);
        QTest::newRow("a row still shown stays") << "name" << qint64(5) << "g" << QVariant(1) << false
                                                 << qint64(5);
        // All names below "d" come before f, so again no row follows, and the last of them is the
        // c with the highest id, 10.
        QTest::newRow("below a value: the last before it") << "name" << qint64(6) << "name" << QVariant("d")
                                                           << true << qint64(10);
    }
    void rowHiddenByAFilterGivesWayToTheNext()
    {
        QFETCH(QString, sort);
        QFETCH(qint64, current);
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(bool, below);
        QFETCH(qint64, expected);
        const QString path = makeDb(QStringLiteral(
            "CREATE TABLE t (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, g INTEGER);"
            "INSERT INTO t (name, g) VALUES ('a', 1), ('b', 2), ('c', 1), ('d', 2), ('e', 1), ('f', 2),"
            "  ('g', 1), ('h', 1), ('c', 2), ('c', 1);"));
        for (const bool paged : {false, true}) {
            Dataset ds;
            if (paged) ds.setPaging(2, 2);
            openTable(ds, path, QStringLiteral("t"));
            QCOMPARE(ds.isPaged(), paged);
            ds.setSort(sort);
            // Has to come before the filter: the test is about a current row that the filter then
            // hides.
            QVERIFY(ds.locate("id", current));
            if (below)
                ds.setFilterBelow(field, value);
            else
                ds.setFilter(field, value);
            QCOMPARE(ds.asInteger("id"), expected);
            // Its place is the row's own: the rows before it come before it.
            const int place = ds.recNo();
            QCOMPARE(ds.valueAt(place, "id").toLongLong(), expected);
        }
    }

    // A count once made is used again until somebody writes: the counts shown must still
    // follow every write, ours (an added, moved or deleted row) and another program's.
    void countsFollowEveryWriter_data()
    {
        QTest::addColumn<bool>("paged");
        QTest::newRow("read whole") << false;
        QTest::newRow("read by pages") << true;
    }

    void countsFollowEveryWriter()
    {
        QFETCH(bool, paged);
        // The groups are the remainders of 1 to 300 by 3, so groups 0, 1 and 2 begin with 100 rows
        // each.
        const QString path = makeDb(
            QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY AUTOINCREMENT, g INTEGER, n TEXT);"
                           "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 300)"
                           "  INSERT INTO t (g, n) SELECT i % 3, 'n' || i FROM c;"));
        Dataset ds;
        if (paged) ds.setPaging(50, 7);
        openTable(ds, path, QStringLiteral("t"));
        QCOMPARE(ds.isPaged(), paged);
        auto stored = [&](const QString& where) {
            return int(storedValue(path, "SELECT count(*) FROM t" + where).toLongLong());
        };
        // Shows one group, or the whole table when given an invalid QVariant, written {} below,
        // and returns the count the dataset claims. Going back and forth between views asks again
        // for counts that were made before a write.
        auto shows = [&](const QVariant& group) {
            if (group.isValid())
                ds.setFilter("g", group);
            else
                ds.clearFilter();
            return ds.recordCount();
        };
        QCOMPARE(shows(1), 100);
        QCOMPARE(shows({}), 300);

        // Ours: a row added in group 1, one moved from group 1 to 2, one deleted.
        QCOMPARE(shows(1), 100);
        // The row is added while group 1 is shown, but it has to raise the count of the whole
        // table as well, which was taken just before.
        ds.append();
        ds.setValue("g", 1);
        ds.post();
        QCOMPARE(shows({}), 301);
        QCOMPARE(shows(1), 101);
        ds.first();
        // Moves one row from group 1 to group 2. The total stays the same, so two filtered counts
        // change while the unfiltered one does not.
        ds.setValue("g", 2);
        ds.post();
        QCOMPARE(shows(1), 100);
        QCOMPARE(shows(2), 101);
        ds.remove();
        QCOMPARE(shows(2), 100);
        QCOMPARE(shows({}), stored(""));
        QCOMPARE(shows(2), stored(" WHERE g = 2"));

        // Another program's.
        execSql(path, "INSERT INTO t (g) VALUES (2), (2); DELETE FROM t WHERE id = 3");
        QCOMPARE(shows({}), stored(""));
        QCOMPARE(shows(2), stored(" WHERE g = 2"));
        QCOMPARE(shows(0), stored(" WHERE g = 0"));
        // The number of rows in the table does not change here, so a remembered count cannot be
        // judged stale by the total alone.
        execSql(path, "UPDATE t SET g = 0 WHERE g = 2");
        QCOMPARE(shows(0), stored(" WHERE g = 0"));
        QCOMPARE(shows(2), 0);
        ds.refresh();
        QCOMPARE(ds.recordCount(), 0);
        QCOMPARE(shows({}), stored(""));
    }

    void sortKeyOrdersInsteadOfTheField_data()
    {
        QTest::addColumn<bool>("paged");
        QTest::newRow("read whole") << false;
        QTest::newRow("read by pages") << true;
    }

    void sortKeyOrdersInsteadOfTheField()
    {
        QFETCH(bool, paged);
        // The file keeps the key itself, as a trigger would for any program writing it.
        const QString path = makeDb(QStringLiteral(
            "CREATE TABLE goods (id INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT, NameKey TEXT);"));
        // The server's trigger fills in the key before the row is written. An SQLite trigger
        // cannot assign to NEW, so there a second UPDATE follows the write, and "UPDATE OF Name"
        // keeps the change of NameKey from firing it again.
        if (m_onServer) {
            QVERIFY(m_stores.schema(path).run(
                QStringLiteral("CREATE FUNCTION goods_key() RETURNS trigger LANGUAGE plpgsql AS $$"
                               " BEGIN NEW.\"NameKey\" := lower(NEW.\"Name\"); RETURN NEW; END $$;"
                               "CREATE TRIGGER goods_key BEFORE INSERT OR UPDATE ON goods FOR EACH ROW "
                               "EXECUTE FUNCTION goods_key();")));
        } else {
            execSql(path,
                    QStringLiteral("CREATE TRIGGER goods_key AFTER INSERT ON goods BEGIN"
                                   "  UPDATE goods SET NameKey = lower(Name) WHERE rowid = NEW.rowid; END;"
                                   "CREATE TRIGGER goods_key_update AFTER UPDATE OF Name ON goods BEGIN"
                                   "  UPDATE goods SET NameKey = lower(Name) WHERE rowid = NEW.rowid; END;"));
        }
        execSql(
            path,
            QStringLiteral(
                "INSERT INTO goods (Name) VALUES ('bint'), ('Aspirin'), ('vata'), ('Cotton'), ('aspirin');"));
        Dataset ds;
        if (paged) ds.setPaging(2, 2);
        // Set before open(), when the fields are not known yet, and with the field in another
        // letter case than the table has.
        ds.setSortKey(QStringLiteral("name"), QStringLiteral("NameKey"));
        openTable(ds, path, QStringLiteral("goods"));
        QCOMPARE(ds.isPaged(), paged);
        auto order = [&] {
            QStringList names;
            for (int i = 0; i < ds.recordCount(); ++i)
                names << ds.valueAt(i, "Name").toString();
            return names.join(',');
        };
        ds.setSort(QStringLiteral("Name"));
        // sort() returns what was asked for. The key column that does the ordering stays out of
        // sight.
        QCOMPARE(ds.sort(), QStringLiteral("Name"));
        QCOMPARE(order(), QStringLiteral("Aspirin,aspirin,bint,Cotton,vata")); // equal keys in id order
        ds.setSort(QStringLiteral("Name DESC"));
        // The key is reversed but equal keys are not: Aspirin (id 2) still stands before aspirin
        // (id 5).
        QCOMPARE(order(), QStringLiteral("vata,Cotton,bint,Aspirin,aspirin"));

        // A new name moves the row by its key, which only the file writes.
        ds.setSort(QStringLiteral("Name"));
        QVERIFY(ds.locate("Name", "vata"));
        // Moves the last row to the front. The new key exists only after the trigger has run, so
        // the place cannot be worked out from the values typed here; it has to come from the
        // store.
        ds.setValue("Name", "Almond");
        ds.post();
        QCOMPARE(order(), QStringLiteral("Almond,Aspirin,aspirin,bint,Cotton"));
        QCOMPARE(ds.asString("Name"), QStringLiteral("Almond"));
        QCOMPARE(ds.recNo(), 0);
        ds.append();
        ds.setValue("Name", "Bandage");
        ds.post();
        QCOMPARE(order(), QStringLiteral("Almond,Aspirin,aspirin,Bandage,bint,Cotton"));
        QCOMPARE(ds.recNo(), 3);
        QCOMPARE(storedText(path, "SELECT NameKey FROM goods WHERE Name = 'Bandage'"),
                 QStringLiteral("bandage"));

        // Without the key the field orders again, at once.
        ds.setSortKey(QStringLiteral("Name"), {});
        // Ordered by the name itself, capitals come before small letters, so aspirin and bint fall
        // behind Cotton.
        QCOMPARE(order(), QStringLiteral("Almond,Aspirin,Bandage,Cotton,aspirin,bint"));
        // A key column the table does not have is refused, and the order in force stays, as with a
        // bad sort.
        QCOMPARE(errorOf([&] { ds.setSortKey("Name", "NoSuchKey"); }),
                 QStringLiteral("Нет поля \"NoSuchKey\" в таблице goods"));
        QCOMPARE(order(), QStringLiteral("Almond,Aspirin,Bandage,Cotton,aspirin,bint"));
    }

    void openErrors_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("expected"); // %1 is the file's full path

        QTest::newRow("missing file") << "missing.db"
                                      << "wopr1"
                                      << "Не найден файл таблицы: %1";
        QTest::newRow("not a database") << "text.db"
                                        << "wopr1"
                                        << "Не удалось открыть файл таблицы %1: файл не является базой "
                                           "данных SQLite (file is not a database).";
        QTest::newRow("missing table") << "other.db"
                                       << "wopr1"
                                       << "В файле %1 нет таблицы wopr1.";
        QTest::newRow("no table name") << "other.db"
                                       << ""
                                       << "Не задано имя таблицы для файла %1.";
    }

    void openErrors()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, table);
        QFETCH(QString, expected);
        if (m_onServer) QSKIP("the files of SQLite; a server's are openErrorsOnServer");
        const QString path = m_dir.filePath(fileName);
        if (fileName == "text.db") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Makes 1,700 bytes of plain text, well over the 100 bytes of an SQLite header, so the
            // file is there and readable but its content is wrong.
            f.write(QByteArray("N;Image1\n1;a.jpg\n").repeated(100));
        } else if (fileName == "other.db") {
            // Two rows of the data use other.db, and the folder is shared by all of them, so the
            // table may be there already.
            execSql(path, "CREATE TABLE IF NOT EXISTS reg (Nom INTEGER)");
        }
        Dataset ds;
        ds.setDatabaseFile(path);
        ds.setTableName(table);
        QCOMPARE(errorOf([&] { ds.open(); }), expected.arg(path));
        // A failed open must leave nothing half done: the dataset is closed and holds no
        // connection.
        QVERIFY(!ds.isOpen());
        QVERIFY(!ds.connection());
        QVERIFY(!QFile::exists(m_dir.filePath("missing.db"))); // never created by open()
    }

    void openErrorsOnServer()
    {
        if (!m_onServer) QSKIP("a server's; the files' are openErrors");
        const QString where = makeDb(QStringLiteral("CREATE TABLE reg (Nom INTEGER);"));
        Dataset ds;
        ds.setServer(where);
        ds.setTableName(QStringLiteral("wopr1"));
        QCOMPARE(errorOf([&] { ds.open(); }), QStringLiteral("Нет таблицы wopr1 (%1).").arg(location(where)));
        QVERIFY(!ds.isOpen());
        QVERIFY(!ds.connection());
        // A table without a row key the dataset could name a row by.
        QVERIFY(m_stores.schema(where).run(QStringLiteral("CREATE TABLE bare (n bigint)")));
        ds.setTableName(QStringLiteral("bare"));
        QVERIFY(errorOf([&] {
                    ds.open();
                }).startsWith(QStringLiteral("У таблицы bare (%1) нет ключа записей").arg(location(where))));
        // A server that is not there: the message names it, and the dataset stays closed.
        const QString nowhere =
            QStringLiteral("host=%1 port=54329 dbname=courseware_test user=courseware_test")
                .arg(m_dir.path());
        ds.setServer(nowhere);
        const QString down = errorOf([&] { ds.open(); });
        QVERIFY2(down.startsWith(QStringLiteral("Не удалось подключиться к серверу")) &&
                     down.contains(m_dir.path()),
                 qPrintable(down));
        QVERIFY(!ds.isOpen());
    }

    void signalsFollowTheCursor()
    {
        Dataset ds;
        // Placed but not opened yet, so that the spies below are attached in time to see the
        // signals of open() itself.
        placeOn(ds, goodsFixture());
        ds.setTableName("goods");
        QSignalSpy moved(&ds, &Dataset::currentChanged);
        QSignalSpy states(&ds, &Dataset::stateChanged);
        QSignalSpy rows(&ds, &Dataset::rowsChanged);
        ds.open();
        QCOMPARE(states.count(), 1);
        QCOMPARE(states.takeFirst().at(0).value<Dataset::State>(), Dataset::State::Browse);
        moved.clear();
        rows.clear();
        ds.next();
        ds.next();
        ds.first();
        ds.first(); // already there
        // Three moves from four calls: the second first() finds the cursor there already and stays
        // silent.
        QCOMPARE(moved.count(), 3);
        ds.refresh();
        // Refreshing signals the current row although its place is the same, because its values
        // may be new.
        QCOMPARE(moved.count(), 4); // the row was read again
        QCOMPARE(rows.count(), 1);
        ds.insert();
        QCOMPARE(states.takeFirst().at(0).value<Dataset::State>(), Dataset::State::Insert);
        QCOMPARE(rows.count(), 2);
        ds.cancel();
        QCOMPARE(states.takeFirst().at(0).value<Dataset::State>(), Dataset::State::Browse);
        QCOMPARE(rows.count(), 3);
    }

    void refreshSeesOtherProgramsAndKeepsTheRow()
    {
        const QString path = goodsFixture();
        Dataset ds;
        openTable(ds, path, QStringLiteral("goods"));
        ds.setSort("Name");
        QVERIFY(ds.locate("Name", "Vata"));
        // By name the order is Aspirin, Aspirin, Bint, Vata. The row added from outside sorts to
        // the front and pushes Vata from 3 to 4, so going back to the old place number would land
        // on Bint.
        QCOMPARE(ds.recNo(), 3);
        execSql(path,
                "INSERT INTO goods (Name) VALUES ('Aaa'); UPDATE goods SET Price = 6 WHERE Name = 'Vata'");
        ds.refresh();
        QCOMPARE(ds.recordCount(), 5);
        QCOMPARE(ds.recNo(), 4); // same row, one place further down
        QCOMPARE(ds.asFloat("Price"), 6.0);
        execSql(path, "DELETE FROM goods WHERE Name = 'Vata'");
        ds.refresh();
        // Vata was at 4, the end. With it gone four rows are left, and the last of them, Bint at
        // 3, is the nearest.
        QCOMPARE(ds.recNo(), 3); // the nearest row
        QCOMPARE(ds.asString("Name"), QStringLiteral("Bint"));
    }

    void refreshIfChangedFollowsOtherWriters()
    {
        // A journal open on one PC shows what the others store, and only then reads again.
        const QString path = goodsFixture();
        Dataset ds;
        openTable(ds, path, QStringLiteral("goods"));
        QSignalSpy rows(&ds, &Dataset::rowsChanged);
        QVERIFY(!ds.refreshIfChanged());
        // Our own store is no other writer's. (The first store of all may put an SQLite file
        // into WAL, which reads as a change once.)
        ds.setValue("Price", 11);
        ds.post();
        // The result is ignored on purpose: after the first store it may be true or false. The
        // call takes up that one change, so the next check can insist on false.
        ds.refreshIfChanged();
        ds.setValue("Price", 12);
        ds.post();
        rows.clear();
        QVERIFY(!ds.refreshIfChanged());
        QCOMPARE(rows.count(), 0);
        execSql(path, "INSERT INTO goods (Name) VALUES ('Iod')");
        QVERIFY(ds.refreshIfChanged());
        QCOMPARE(ds.recordCount(), 5);
        QCOMPARE(rows.count(), 1);
        // A change is reported once. Having read the rows again, the dataset treats the store as
        // seen.
        QVERIFY(!ds.refreshIfChanged());
        // A row being edited is left alone, and the change is seen once it is stored.
        execSql(path, "UPDATE goods SET Price = 1 WHERE Name = 'Vata'");
        ds.setValue("Name", "Bint forte");
        // False here means "not now", not "nothing new": reading again would throw away the name
        // being typed. The post below must not swallow the other program's change either, so the
        // call after it returns true.
        QVERIFY(!ds.refreshIfChanged());
        QCOMPARE(ds.state(), Dataset::State::Edit);
        ds.post();
        QVERIFY(ds.refreshIfChanged());
        QVERIFY(ds.locate("Name", "Vata"));
        QCOMPARE(ds.asFloat("Price"), 1.0);
    }

    void valuesAreBoundNotSpliced()
    {
        const QString path = goodsFixture();
        Dataset ds;
        openTable(ds, path, QStringLiteral("goods"));
        // Holds both kinds of quote, a statement end and a comment mark, so it would break any SQL
        // text it were pasted into. It is used for storing, searching and filtering, each of which
        // has to take it as a value.
        const QString nasty = QStringLiteral("x'); DROP TABLE goods; --\"");
        ds.setValue("Name", nasty);
        ds.post();
        QVERIFY(ds.locate("Name", nasty));
        ds.setFilter("Name", nasty);
        QCOMPARE(ds.recordCount(), 1);
        // A field name cannot be bound as a parameter. It is looked up among the table's fields
        // instead, and one that is not there is refused with the usual message.
        QCOMPARE(errorOf([&] { ds.setFilter("Name\" OR 1=1 --", 1); }),
                 QStringLiteral("Нет поля \"Name\" OR 1=1 --\" в таблице goods"));
        // The table still exists with its four rows, so no part of the text ran as a statement.
        QCOMPARE(storedValue(path, "SELECT count(*) FROM goods").toInt(), 4);
    }
};

// Runs under a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(DatasetTest)
#include "tst_data_dataset.moc"
