// The student register on a server (lessonplayer/server/register.sql) against the file's
// own schema (registerstore::ensure): the same fields of the same types and defaults, the
// same index, and the key table that lets one key in.
#include "registerstore.h"

#include "testserverschema.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

namespace {

const QStringList ServerFiles = {QStringLiteral(COURSEWARE_SOURCE_DIR "/platform/data/server/common.sql"),
                                 QStringLiteral(COURSEWARE_SOURCE_DIR "/lessonplayer/server/register.sql")};

} // namespace

class ServerSchemaTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (testserver::connectionString().isEmpty())
            QSKIP("COURSEWARE_TEST_SERVER is not set: the test server runs under CTest only");
        m_server = std::make_unique<testserver::Schema>(QStringLiteral("register_schema"));
        QVERIFY2(m_server->ok(), qPrintable(m_server->error()));
        QVERIFY2(m_server->run(QString(), ServerFiles), qPrintable(m_server->error()));

        QVERIFY(m_dir.isValid());
        const QString path = m_dir.filePath(QLatin1String(registerstore::FileName));
        registerstore::ensure(path);
        QCOMPARE(sqlite3_open_v2(path.toUtf8().constData(), &m_file, SQLITE_OPEN_READONLY, nullptr),
                 SQLITE_OK);
    }
    void cleanupTestCase()
    {
        sqlite3_close(m_file);
        m_server.reset();
    }

    void sameFieldsAsTheFile_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("serverOnly"); // the row key and the key table's guard
        QTest::newRow("reg") << QStringLiteral("reg") << QStringList{"rowid INTEGER"};
        QTest::newRow("reg_key") << QStringLiteral("reg_key") << QStringList{"one BOOLEAN DEFAULT true"};
        QTest::newRow("reg_path") << QStringLiteral("reg_path") << QStringList{"rowid INTEGER"};
    }
    // Each field under the file's name, of its type and with its default; every text
    // compared by its bytes, as SQLite compares it.
    void sameFieldsAsTheFile()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, serverOnly);
        QStringList expected;
        for (const QString& row :
             testserver::sqliteRows(m_file, QStringLiteral("SELECT name, upper(type), dflt_value FROM "
                                                           "pragma_table_info('%1') ORDER BY cid")
                                                .arg(table))) {
            const QStringList f = row.split(QLatin1Char('|'));
            QString column = f[0] + QLatin1Char(' ') + f[1];
            if (!f[2].isEmpty()) column += QStringLiteral(" DEFAULT ") + f[2];
            if (f[1] == QLatin1String("TEXT")) column += QStringLiteral(" BYTES");
            expected << column;
        }
        QVERIFY(!expected.isEmpty());
        QStringList actual = m_server->sqliteStyleColumns(table);
        for (const QString& column : serverOnly)
            QVERIFY2(actual.removeOne(column), qPrintable(actual.join(QLatin1String(", "))));
        QCOMPARE(actual, expected);
    }

    // fio1 gives the register's order: by name, then the row key as SQLite's holds the rowid.
    void sameIndexAsTheFile()
    {
        QStringList expected;
        for (const QString& index :
             testserver::sqliteRows(m_file, QStringLiteral("SELECT name FROM sqlite_master WHERE type = "
                                                           "'index' AND tbl_name = 'reg' ORDER BY name"))) {
            const QStringList columns = testserver::sqliteRows(
                m_file, QStringLiteral("SELECT name FROM pragma_index_info('%1') ORDER BY seqno").arg(index));
            expected << QStringLiteral("%1(%2,rowid)").arg(index, columns.join(QLatin1Char(',')));
        }
        QCOMPARE(expected, QStringList{"fio1(Fio,rowid)"});
        QCOMPARE(m_server->indexes(QStringLiteral("reg")), expected);
    }

    // Two PCs making the register's key at once leave one key, the first one's.
    void oneKeyForTheRegister()
    {
        const auto rows = m_server->run(QStringLiteral(
            "INSERT INTO reg_key (salt, opslimit, memlimit) VALUES ('\\x01', 2, 3) ON CONFLICT DO NOTHING;"
            "INSERT INTO reg_key (salt, opslimit, memlimit) VALUES ('\\x02', 4, 5) ON CONFLICT DO NOTHING;"
            "SELECT encode(salt, 'hex'), opslimit, memlimit FROM reg_key;"));
        QVERIFY2(rows, qPrintable(m_server->error()));
        QCOMPARE(*rows, QStringList{"01|2|3"});
        QVERIFY(!m_server->run(QStringLiteral("INSERT INTO reg_key (salt, opslimit, memlimit, one) VALUES "
                                              "('\\x03', 2, 3, false);")));
    }

private:
    std::unique_ptr<testserver::Schema> m_server;
    QTemporaryDir m_dir;
    sqlite3* m_file = nullptr;
};

QTEST_GUILESS_MAIN(ServerSchemaTest)
#include "tst_serverschema.moc"
