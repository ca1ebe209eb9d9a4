// The journal a store's file is kept with: WAL on a local disk once something is stored,
// the rollback journal on shares, for files that may not change, and at rest.
#include "data/connection.h"
#include "data/dataset.h"
#include "data/storeconnection.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

#include "sqlitefixture.h"

using plat::Dataset;
using plat::JournalMode;

Q_DECLARE_METATYPE(plat::JournalMode)

namespace {

// How the file says it was left: byte 18 of the header is 1 for the rollback journal and
// 2 for WAL, whatever any connection thinks.
int headerMode(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray header = f.read(20);
    return header.size() == 20 ? header.at(18) : -1;
}

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool local(const QString&)
{
    return true;
}

bool shared(const QString&)
{
    return false;
}

int exec(sqlite3* db, const char* sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

} // namespace

class StoreConnectionTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    int m_fileNo = 0;

    // A register-like file with one row, left in WAL when leftInWal.
    QString makeDb(bool leftInWal)
    {
        const QString path = m_dir.filePath(QStringLiteral("s%1.db").arg(++m_fileNo));
        testsql::execSql(path, QStringLiteral("%1 CREATE TABLE reg (Fio TEXT, Rejting REAL);"
                                              "INSERT INTO reg VALUES ('Зуева Ольга', 10);")
                                   .arg(leftInWal ? "PRAGMA journal_mode = WAL;" : ""));
        return path;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void cleanup() { plat::setFileSystemCheck({}); }

    void journalModeChoice_data()
    {
        QTest::addColumn<bool>("leftInWal");
        QTest::addColumn<bool>("onLocalDisk");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("stores");
        QTest::addColumn<JournalMode>("whileOpen"); // after the store, when there is one
        QTest::addColumn<int>("atRest");            // the header's mode after closing

        QTest::newRow("local disk, only read") << false << true << false << false << JournalMode::Rollback << 1;
        QTest::newRow("local disk, stored into") << false << true << false << true << JournalMode::WriteAhead << 1;
        QTest::newRow("local disk, file that may only be read")
            << false << true << true << false << JournalMode::Rollback << 1;
        QTest::newRow("left in WAL on a local disk") << true << true << false << false << JournalMode::WriteAhead << 1;
        QTest::newRow("left in WAL, may only be read") << true << true << true << false << JournalMode::WriteAhead << 2;
        QTest::newRow("share, stored into") << false << false << false << true << JournalMode::Rollback << 1;
        QTest::newRow("left in WAL on a share") << true << false << false << false << JournalMode::Rollback << 1;
        QTest::newRow("left in WAL on a share, may only be read")
            << true << false << true << false << JournalMode::WriteAhead << 2;
    }

    void journalModeChoice()
    {
        QFETCH(bool, leftInWal);
        QFETCH(bool, onLocalDisk);
        QFETCH(bool, readOnly);
        QFETCH(bool, stores);
        QFETCH(JournalMode, whileOpen);
        QFETCH(int, atRest);
        const QString path = makeDb(leftInWal);
        QCOMPARE(headerMode(path), leftInWal ? 2 : 1);
        const QByteArray before = bytesOf(path);

        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open_v2(path.toUtf8().constData(), &db,
                                 readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE, nullptr),
                 SQLITE_OK);
        const bool writeAhead = plat::prepareStoreConnection(db, path, onLocalDisk ? local : shared);
        QCOMPARE(writeAhead, onLocalDisk && !readOnly);
        if (stores) {
            if (writeAhead) plat::enterWriteAhead(db);
            QCOMPARE(exec(db, "BEGIN IMMEDIATE; UPDATE reg SET Rejting = Rejting + 1; COMMIT"), SQLITE_OK);
        }
        QCOMPARE(plat::journalMode(db), whileOpen);
        // Whatever the mode, the file reads as before.
        QCOMPARE(testsql::storedValue(path, "SELECT Rejting FROM reg").toDouble(), stores ? 11.0 : 10.0);
        plat::closeStoreConnection(db);

        QCOMPARE(headerMode(path), atRest);
        // A connection that may only read cannot remove the -wal another one left.
        if (!readOnly) QVERIFY(!QFile::exists(path + "-wal"));
        QCOMPARE(testsql::storedText(path, "PRAGMA integrity_check"), QString("ok"));
        // Only a store or a change of mode the file needed writes to it.
        if (!stores && leftInWal == (atRest == 2)) QCOMPARE(bytesOf(path), before);
    }

    void lastConnectionToCloseSetsTheFileBack()
    {
        const QString path = makeDb(false);
        sqlite3* first = nullptr;
        sqlite3* second = nullptr;
        QCOMPARE(sqlite3_open(path.toUtf8().constData(), &first), SQLITE_OK);
        QCOMPARE(sqlite3_open(path.toUtf8().constData(), &second), SQLITE_OK);
        QVERIFY(plat::prepareStoreConnection(first, path, local));
        QVERIFY(plat::prepareStoreConnection(second, path, local));
        plat::enterWriteAhead(first);
        QCOMPARE(exec(first, "UPDATE reg SET Rejting = 11"), SQLITE_OK);
        // The other connection follows the file into WAL and reads the store.
        QCOMPARE(plat::journalMode(second), JournalMode::WriteAhead);
        plat::closeStoreConnection(first);
        QCOMPARE(headerMode(path), 2); // the second still has it open
        QCOMPARE(plat::journalMode(second), JournalMode::WriteAhead);
        QCOMPARE(exec(second, "UPDATE reg SET Rejting = Rejting + 1"), SQLITE_OK);
        plat::closeStoreConnection(second);
        QCOMPARE(headerMode(path), 1);
        QVERIFY(!QFile::exists(path + "-wal"));
        QCOMPARE(testsql::storedValue(path, "SELECT Rejting FROM reg").toDouble(), 12.0);
    }

    void fileThatIsNoDatabaseIsLeftToTheCaller()
    {
        const QString path = m_dir.filePath("text.db");
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(300, 'x'));
        }
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
        QVERIFY(!plat::prepareStoreConnection(db, path, local));
        QCOMPARE(plat::journalMode(db), JournalMode::Unknown);
        plat::closeStoreConnection(db);
        QCOMPARE(bytesOf(path), QByteArray(300, 'x'));
    }

    void fileSystemsOfOtherKindsAreNotLocal()
    {
        // procfs stands in for every type not on the list: shares, FUSE, anything new.
        QVERIFY(!plat::isLocalFileSystem(QStringLiteral("/proc/self/status")));
        QVERIFY(!plat::isLocalFileSystem(QStringLiteral("/no/such/folder/reg.db")));
    }

    void datasetsStoreThroughTheChosenJournal_data()
    {
        QTest::addColumn<bool>("onLocalDisk");
        QTest::newRow("local disk") << true;
        QTest::newRow("share") << false;
    }

    void datasetsStoreThroughTheChosenJournal()
    {
        QFETCH(bool, onLocalDisk);
        plat::setFileSystemCheck(onLocalDisk ? local : shared);
        const QString path = makeDb(!onLocalDisk);
        testsql::execSql(path, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20) "
                               "INSERT INTO reg SELECT 'Ученик ' || i, i FROM n");
        Dataset mine;
        Dataset theirs;
        for (Dataset* ds : {&mine, &theirs}) {
            ds->setDatabaseFile(path);
            ds->setTableName("reg");
        }
        // The other program's view is read a few rows at a time: what it knows of the rows
        // holds for the data version it read them at.
        theirs.setPaging(4, 4);
        mine.open();
        theirs.open();
        QVERIFY(theirs.isPaged());
        QCOMPARE(theirs.recordCount(), 21);
        QCOMPARE(plat::journalMode(mine.connection()->sqliteHandle()),
                 JournalMode::Rollback); // set back at open on the share; not stored into yet

        mine.append();
        mine.setValue("Fio", "Новиков Пётр");
        mine.setValue("Rejting", 3);
        mine.post();
        QCOMPARE(plat::journalMode(mine.connection()->sqliteHandle()), onLocalDisk ? JournalMode::WriteAhead : JournalMode::Rollback);
        QCOMPARE(QFile::exists(path + "-wal"), onLocalDisk);
        // The other program notices the new row through the data version.
        QVERIFY(theirs.locate("Fio", "Новиков Пётр"));
        QCOMPARE(theirs.recordCount(), 22);
        QCOMPARE(theirs.asFloat("Rejting"), 3.0);
        theirs.setValue("Rejting", 4);
        theirs.post();
        QVERIFY(mine.moveToRowId(theirs.rowId()));
        mine.refresh();
        QCOMPARE(mine.asFloat("Rejting"), 4.0);

        mine.close();
        QCOMPARE(headerMode(path), onLocalDisk ? 2 : 1); // still open in the other program
        theirs.close();
        QCOMPARE(headerMode(path), 1);
        QVERIFY(!QFile::exists(path + "-wal"));
        QCOMPARE(testsql::storedValue(path, "SELECT Rejting FROM reg WHERE Fio = 'Новиков Пётр'").toDouble(), 4.0);
    }
};

QTEST_GUILESS_MAIN(StoreConnectionTest)
#include "tst_data_storeconnection.moc"
