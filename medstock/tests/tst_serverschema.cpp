// The pharmacy register on a server (medstock/server/pharmacy.sql) against the file's own
// schema: the same fields and indexes, and the sort keys the server's trigger stores the
// same as the file's expression computes, name by name.
#include "medicinestore.h"

#include "testserverschema.h"

#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

#include <sqlite3.h>

namespace {

const QStringList ServerFiles = {QStringLiteral(COURSEWARE_SOURCE_DIR "/platform/data/server/common.sql"),
                                 QStringLiteral(COURSEWARE_SOURCE_DIR "/medstock/server/pharmacy.sql")};

// The key of a name as hex of its UTF-8, or NULL.
QString fileSortKey(sqlite3* db, const QString& name)
{
    const QString key = medstore::sortKeyExpression(QStringLiteral("?1"));
    const QByteArray sql =
        QStringLiteral("SELECT CASE WHEN %1 IS NULL THEN 'NULL' ELSE hex(%1) END").arg(key).toUtf8();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK)
        return QStringLiteral("(unprepared: %1)").arg(QString::fromUtf8(sqlite3_errmsg(db)));
    const QByteArray utf8 = name.toUtf8();
    if (name.isNull())
        sqlite3_bind_null(stmt, 1);
    else
        sqlite3_bind_text(stmt, 1, utf8.constData(), int(utf8.size()), SQLITE_STATIC);
    QString result = QStringLiteral("(no row)");
    if (sqlite3_step(stmt) == SQLITE_ROW)
        result = QString::fromLatin1(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    return result;
}

} // namespace

class ServerSchemaTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (testserver::connectionString().isEmpty())
            QSKIP("COURSEWARE_TEST_SERVER is not set: the test server runs under CTest only");
        m_server = std::make_unique<testserver::Schema>(QStringLiteral("medstock_schema"));
        QVERIFY2(m_server->ok(), qPrintable(m_server->error()));
        QVERIFY2(m_server->run(QString(), ServerFiles), qPrintable(m_server->error()));
        // A second load keeps what is there: the set-up script may run again.
        QVERIFY2(m_server->run(QStringLiteral("INSERT INTO gruppa (gruppa) VALUES ('Витамины');")),
                 qPrintable(m_server->error()));
        QVERIFY2(m_server->run(QString(), ServerFiles), qPrintable(m_server->error()));
        QCOMPARE(m_server->run(QStringLiteral("SELECT gruppa FROM gruppa;")), QStringList{"Витамины"});

        QVERIFY(m_dir.isValid());
        m_filePath = m_dir.filePath(medstore::FileName);
        medstore::createEmptyStore(m_filePath);
        QCOMPARE(sqlite3_open_v2(m_filePath.toUtf8().constData(), &m_file, SQLITE_OPEN_READONLY, nullptr),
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
        for (const QString& table : {medstore::Medicines, medstore::Groups, medstore::Makers})
            QTest::newRow(qPrintable(table)) << table;
    }
    // Each field under the file's name and of its type; every text compared by its bytes,
    // as SQLite compares it.
    void sameFieldsAsTheFile()
    {
        QFETCH(QString, table);
        QStringList expected;
        for (const QString& row :
             testserver::sqliteRows(m_file, QStringLiteral("SELECT name, upper(type), dflt_value FROM "
                                                           "pragma_table_info('%1') ORDER BY cid")
                                                .arg(table))) {
            const QStringList f = row.split(QLatin1Char('|'));
            QString column = f[0] + QLatin1Char(' ') + f[1];
            if (!f[2].isEmpty()) column += QStringLiteral(" DEFAULT ") + f[2];
            if (f[1] == QLatin1String("TEXT") || f[1].startsWith(QLatin1String("VARCHAR")))
                column += QStringLiteral(" BYTES");
            expected << column;
        }
        QVERIFY(!expected.isEmpty());
        QCOMPARE(m_server->sqliteStyleColumns(table), expected);
    }

    // The file's indexes under their names and on their fields, each ending with the row
    // key as SQLite's hold the rowid, so ties come in id order from the index itself.
    void sameIndexesAsTheFile()
    {
        QStringList expected;
        for (const QString& index : testserver::sqliteRows(
                 m_file, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND "
                                        "tbl_name = 'lekarstva' AND sql IS NOT NULL ORDER BY name"))) {
            const QStringList columns = testserver::sqliteRows(
                m_file, QStringLiteral("SELECT name FROM pragma_index_info('%1') ORDER BY seqno").arg(index));
            expected << QStringLiteral("%1(%2,id)").arg(index, columns.join(QLatin1Char(',')));
        }
        QVERIFY(expected.size() > 10);
        // The file's find index is a table of its own (FTS5) over the keys, the server's a
        // trigram index of the same keys under the same name.
        const QStringList findColumns = testserver::sqliteRows(
            m_file,
            QStringLiteral("SELECT name FROM pragma_table_info('%1') ORDER BY cid").arg(medstore::FindIndex));
        QCOMPARE(findColumns, QStringList({medstore::NameKey, medstore::LatinNameKey}));
        expected << QStringLiteral("%1(%2)").arg(medstore::FindIndex, findColumns.join(QLatin1Char(',')));
        std::sort(expected.begin(), expected.end());
        QCOMPARE(m_server->indexes(medstore::Medicines), expected);
    }

    void sortKeysAsTheFileComputes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("Latin capitals") << QStringLiteral("ACIDUM Ascorbinicum XYZ");
        QTest::newRow("every Russian capital") << QStringLiteral("АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ");
        QTest::newRow("Ё and ё as е") << QStringLiteral("Ёлка ёж ЕЁе");
        QTest::newRow("small letters kept") << QStringLiteral("абвгдеёжзийклмнопрстуфхцчшщъыьэюя az");
        QTest::newRow("other letters keep their case") << QStringLiteral("ÄÖÜ ß İ ı Ω Ї Ў Ґ Ђ ǅ ＡＢ");
        QTest::newRow("combining marks") << QStringLiteral("Е\u0308 И\u0306");
        QTest::newRow("digits, signs, quotes") << QStringLiteral("5-НОК 10% «Но-шпа» O'Brien \\ \" ;");
        QTest::newRow("beyond the basic plane") << QStringLiteral("💊 Аспирин 𝐀");
        QTest::newRow("empty") << QStringLiteral("");
        QTest::newRow("none") << QString();
    }
    // Through both of the server's paths: a medicine written with the name, and one renamed.
    void sortKeysAsTheFileComputes()
    {
        QFETCH(QString, name);
        const QString expected = fileSortKey(m_file, name);
        if (!medstore::caselessKey(name).isEmpty())
            QCOMPARE(expected, QString::fromLatin1(medstore::caselessKey(name).toUtf8().toHex().toUpper()));
        const QString value = name.isNull() ? QStringLiteral("NULL") : testserver::literal(name);
        const QString key = QStringLiteral("coalesce(upper(encode(convert_to(%1, 'UTF8'), 'hex')), 'NULL')");
        const auto keys = m_server->run(
            QStringLiteral("DELETE FROM lekarstva;"
                           "INSERT INTO lekarstva (id, nazvanie, latinskoenazvanie, latinskoenazvanie_key)"
                           " VALUES (1, 'x', %1, 'stale');"
                           "UPDATE lekarstva SET nazvanie = %1 WHERE id = 1;"
                           "SELECT %2, %3 FROM lekarstva;")
                .arg(value, key.arg(QLatin1String("nazvanie_key")),
                     key.arg(QLatin1String("latinskoenazvanie_key"))));
        QVERIFY2(keys, qPrintable(m_server->error()));
        QCOMPARE(*keys, QStringList{expected + QLatin1Char('|') + expected});
    }

private:
    std::unique_ptr<testserver::Schema> m_server;
    QTemporaryDir m_dir;
    QString m_filePath;
    sqlite3* m_file = nullptr;
};

QTEST_GUILESS_MAIN(ServerSchemaTest)
#include "tst_serverschema.moc"
