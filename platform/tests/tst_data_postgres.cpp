// The PostgreSQL connection against the test server: each test in a fresh schema of its
// own (pgschema.h). Skipped when COURSEWARE_TEST_SERVER is not set.

#include "app/error.h"
#include "data/postgresconnection.h"
#include "pgschema.h"
#include "sqlitefixture.h"

#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <thread>

using plat::PostgresConnection;
using testpg::Schema;
using testsql::errorOf;

namespace {

std::unique_ptr<PostgresConnection> connectTo(const Schema& schema)
{
    return PostgresConnection::connect(schema.connectionString());
}

// The server's answer to one statement with its values, as the dataset reads a field.
QVariant answer(PostgresConnection& db, const QString& sql, const QVariantList& values = {})
{
    plat::Query q = db.query(sql);
    for (int i = 0; i < values.size(); ++i)
        q.bind(i + 1, values.at(i));
    if (!q.next()) return QStringLiteral("<no row: %1>").arg(db.reason());
    return q.storedValue(0);
}

qint64 backendOf(PostgresConnection& db)
{
    return answer(db, QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
}

} // namespace

class TestPostgres : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void serverMarks_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QVector<bool>>("used");
        QTest::newRow("numbered") << "SELECT a FROM t WHERE b = ?1 AND c = ?2"
                                  << "SELECT a FROM t WHERE b = $1 AND c = $2" << QVector<bool>{true, true};
        QTest::newRow("two digits and gaps")
            << "?12 + ?3"
            << "$12 + $3" << QVector<bool>{false, false, true,  false, false, false,
                                           false, false, false, false, false, true};
        QTest::newRow("quoted parts kept")
            << "SELECT '?1', \"a?2\", 'it''s ?3' || ?1 FROM \"t\"\"?\""
            << "SELECT '?1', \"a?2\", 'it''s ?3' || $1 FROM \"t\"\"?\"" << QVector<bool>{true};
        QTest::newRow("comments kept") << "SELECT ?1 -- what ?2\n, /* ?3 */ ?2"
                                       << "SELECT $1 -- what ?2\n, /* ?3 */ $2" << QVector<bool>{true, true};
        QTest::newRow("bare marks numbered on")
            << "?, ?5, ?"
            << "$1, $5, $6" << QVector<bool>{true, false, false, false, true, true};
        QTest::newRow("none") << "SELECT 1"
                              << "SELECT 1" << QVector<bool>{};
    }
    void serverMarks()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        QFETCH(QVector<bool>, used);
        QVector<bool> found;
        QCOMPARE(PostgresConnection::serverMarks(sql, &found), expected);
        QCOMPARE(found, used);
    }

    void describeServer_data()
    {
        QTest::addColumn<QString>("connectionString");
        QTest::addColumn<QString>("expected");
        QTest::newRow("keywords") << "host=school-server port=5433 dbname=reg user=class7"
                                  << "сервер school-server:5433, база reg";
        QTest::newRow("default port") << "host=10.0.0.5 dbname='курс 7'"
                                      << "сервер 10.0.0.5:5432, база курс 7";
        QTest::newRow("address with password") << "postgresql://class7:secret@school-server:6000/reg"
                                               << "сервер school-server:6000, база reg";
        QTest::newRow("password keyword") << "host=h dbname=d password=secret"
                                          << "сервер h:5432, база d";
    }
    void describeServer()
    {
        QFETCH(QString, connectionString);
        QFETCH(QString, expected);
        QCOMPARE(plat::describeServer(connectionString), expected);
    }

    // Every kind of value the dataset binds comes back as it went, by the column's type.
    void valuesRoundTrip_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("bound");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("big whole number")
            << "i" << QVariant(qint64(9007199254740993)) << QVariant(qint64(9007199254740993));
        QTest::newRow("negative") << "i" << QVariant(-42) << QVariant(qint64(-42));
        QTest::newRow("bool to number") << "i" << QVariant(true) << QVariant(qint64(1));
        QTest::newRow("double precision") << "d" << QVariant(0.1 + 0.2) << QVariant(0.1 + 0.2);
        QTest::newRow("tiny double") << "d" << QVariant(4.9406564584124654e-324)
                                     << QVariant(4.9406564584124654e-324);
        QTest::newRow("numeric") << "n" << QVariant(2.5) << QVariant(2.5);
        QTest::newRow("Cyrillic") << "t" << QVariant(QStringLiteral("Ёжик в тумане — «да»"))
                                  << QVariant(QStringLiteral("Ёжик в тумане — «да»"));
        QTest::newRow("empty text is NULL") << "t" << QVariant(QString("")) << QVariant();
        QTest::newRow("null") << "t" << QVariant() << QVariant();
        QTest::newRow("bytea") << "b" << QVariant(QByteArray("\x00\x01\xff'\\x", 6))
                               << QVariant(QByteArray("\x00\x01\xff'\\x", 6));
        QTest::newRow("boolean column") << "f" << QVariant(true) << QVariant(qint64(1));
        QTest::newRow("date as text")
            << "t" << QVariant(QDate(2027, 1, 2)) << QVariant(QStringLiteral("2027-01-02"));
    }
    void valuesRoundTrip()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, bound);
        QFETCH(QVariant, expected);
        TESTPG_SCHEMA(schema);
        QVERIFY(schema.run(
            "CREATE TABLE v (i bigint, d double precision, n numeric, t text, b bytea, f boolean)"));
        auto db = connectTo(schema);
        plat::Query insert = db->query(QStringLiteral("INSERT INTO v (%1) VALUES (?1)").arg(column));
        QVERIFY2(insert.ok(), qPrintable(db->reason()));
        insert.bind(1, bound);
        QVERIFY(!insert.next());
        QVERIFY2(!insert.failed(), qPrintable(db->reason()));
        QCOMPARE(insert.changes(), 1);
        const QVariant stored = answer(*db, QStringLiteral("SELECT %1 FROM v").arg(column));
        QCOMPARE(stored.typeId(), expected.typeId());
        QCOMPARE(stored, expected);
        // The empty text the store holds stays an empty text, apart from NULL.
        QVERIFY(schema.run("UPDATE v SET t = ''"));
        const QVariant empty = answer(*db, "SELECT t FROM v");
        QCOMPARE(empty.typeId(), int(QMetaType::QString));
        QVERIFY(empty.toString().isEmpty());
    }

    // A number meets a text column as its text, as SQLite's affinity has it; a text meets
    // a number column as the number it spells, and one that spells none is refused.
    void numbersAndTextsMeetColumns()
    {
        TESTPG_SCHEMA(schema);
        QVERIFY(schema.run("CREATE TABLE m (s text, k bigint, x double precision);"
                           "INSERT INTO m VALUES ('5', 5, 0.1), ('2.5', 7, 2.5), ('0.1', 9, 3)"));
        auto db = connectTo(schema);
        const QString count = QStringLiteral("SELECT count(*) FROM m WHERE %1 = ?1");
        QCOMPARE(answer(*db, count.arg("s"), {5}), QVariant(qint64(1)));
        QCOMPARE(answer(*db, count.arg("s"), {2.5}), QVariant(qint64(1)));
        QCOMPARE(answer(*db, count.arg("s"), {0.1}), QVariant(qint64(1)));
        QCOMPARE(answer(*db, count.arg("k"), {QStringLiteral("7")}), QVariant(qint64(1)));
        QCOMPARE(answer(*db, count.arg("x"), {QStringLiteral("0.1")}), QVariant(qint64(1)));
        QCOMPARE(answer(*db, count.arg("x"), {0.1}), QVariant(qint64(1)));

        plat::Query refused = db->query(count.arg("k"));
        QVERIFY(refused.ok());
        refused.bind(1, QStringLiteral("семь"));
        QVERIFY(!refused.next());
        QVERIFY(refused.failed());
        QVERIFY2(db->reason().startsWith(QStringLiteral("значение не подходит к типу поля (")),
                 qPrintable(db->reason()));
        // The connection goes on after a refusal outside a transaction.
        refused.reset();
        refused.bind(1, 9);
        QVERIFY(refused.next());
        QCOMPARE(refused.int64(0), 1);
    }

    void parametersTheSqlDoesNotName()
    {
        TESTPG_SCHEMA(schema);
        auto db = connectTo(schema);
        plat::Query q = db->query("SELECT ?1::bigint + ?3::bigint, ?3");
        QVERIFY2(q.ok(), qPrintable(db->reason()));
        q.bind(1, 40);
        q.bind(2, QStringLiteral("not used"));
        q.bind(3, 2);
        q.bind(7, 5); // past the last mark: nothing to bind
        QVERIFY(q.next());
        QCOMPARE(q.storedValue(0), QVariant(qint64(42)));
        QCOMPARE(q.storedValue(1), QVariant(QStringLiteral("2")));
        QVERIFY(!q.next());
        QVERIFY(!q.failed());
        // Run again with new values.
        q.reset();
        q.bind(1, 1);
        q.bind(3, 1);
        QVERIFY(q.next());
        QCOMPARE(q.int64(0), 2);
    }

    void changesAndInsertedRows()
    {
        TESTPG_SCHEMA(schema);
        QVERIFY(
            schema.run("CREATE TABLE g (id bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, name text);"
                       "INSERT INTO g (name) VALUES ('a'), ('b'), ('c')"));
        auto db = connectTo(schema);
        plat::Query insert = db->query("INSERT INTO g (name) VALUES (?1)" + db->returningRowId("id"));
        insert.bind(1, QStringLiteral("d"));
        QVERIFY(insert.next());
        QCOMPARE(insert.insertedRowId(), 4);
        QCOMPARE(insert.changes(), 1);
        plat::Query update = db->query("UPDATE g SET name = ?1 WHERE id <= ?2");
        update.bind(1, QStringLiteral("x"));
        update.bind(2, 3);
        QVERIFY(!update.next());
        QVERIFY(!update.failed());
        QCOMPARE(update.changes(), 3);
        plat::Query none = db->query("DELETE FROM g WHERE id = ?1");
        none.bind(1, 99);
        QVERIFY(!none.next());
        QCOMPARE(none.changes(), 0);
        QCOMPARE(testpg::storedText(schema, "SELECT string_agg(name, ',' ORDER BY id) FROM g"), "x,x,x,d");
    }

    // Another PC's write moves the table's version; ours, once noted, does not. While the
    // other PC's write is not yet committed the number has moved too, and it moves again
    // at the commit, so a refresh made in between is followed by another.
    void dataVersionFollowsOthersWrites()
    {
        TESTPG_SCHEMA(schema);
        testpg::execSqliteScript(schema,
                                 "CREATE TABLE reg (Nom INTEGER, Fio TEXT); CREATE TABLE plain (N INTEGER);"
                                 "INSERT INTO reg VALUES (1, 'Учитель')");
        QVERIFY(schema.run("DROP SEQUENCE plain_version CASCADE"));
        auto mine = connectTo(schema);
        auto theirs = connectTo(schema);
        const qint64 start = mine->dataVersion("reg");
        QVERIFY2(start >= 0, qPrintable(mine->reason()));
        QCOMPARE(mine->dataVersion("REG"), start);
        QCOMPARE(mine->dataVersion("plain"), -1);

        QVERIFY(theirs->exec("UPDATE reg SET \"Fio\" = 'Иванов'"));
        const qint64 afterTheirs = mine->dataVersion("reg");
        QVERIFY(afterTheirs != start);

        QVERIFY(mine->begin());
        QVERIFY(mine->exec("UPDATE reg SET \"Nom\" = 2"));
        QVERIFY(mine->commit());
        mine->noteOwnWrite("reg");
        QCOMPARE(mine->dataVersion("reg"), afterTheirs);

        QVERIFY(theirs->begin());
        QVERIFY(theirs->exec("UPDATE reg SET \"Nom\" = 3"));
        const qint64 uncommitted = mine->dataVersion("reg");
        QVERIFY(uncommitted != afterTheirs);
        QCOMPARE(answer(*mine, "SELECT \"Nom\" FROM reg"), QVariant(qint64(2)));
        QVERIFY(theirs->commit());
        const qint64 committed = mine->dataVersion("reg");
        QVERIFY(committed != uncommitted);
        QCOMPARE(answer(*mine, "SELECT \"Nom\" FROM reg"), QVariant(qint64(3)));
        QCOMPARE(mine->dataVersion("reg"), committed);
    }

    void tablesAndColumns()
    {
        TESTPG_SCHEMA(schema);
        testpg::execSqliteScript(
            schema, "CREATE TABLE wopr1 (N INTEGER, Kk INTEGER, Memo1 TEXT, Score REAL);"
                    "CREATE TABLE goods (id INTEGER PRIMARY KEY AUTOINCREMENT, Name VARCHAR(40), Price REAL,"
                    "  Qty INTEGER CHECK (Qty IS NULL OR Qty >= 0));");
        QVERIFY(
            schema.run("CREATE TABLE \"Wopr1\" (x text); CREATE TABLE kinds (k smallint PRIMARY KEY, b bytea,"
                       " f boolean, n numeric(10, 2), d date, c char(3));"
                       "CREATE TABLE keyless (name text PRIMARY KEY)"));
        auto db = connectTo(schema);
        QCOMPARE(db->findTable("WOPR1"), QStringLiteral("wopr1"));
        QCOMPARE(db->findTable("Wopr1"), QStringLiteral("Wopr1"));
        QCOMPARE(db->findTable("GOODS"), QStringLiteral("goods"));
        QCOMPARE(db->findTable("goods_version"), QString());
        QCOMPARE(db->findTable("nothing"), QString());

        auto described = [&](const QString& table) {
            QStringList out;
            const auto columns = db->columns(table);
            if (!columns) return QStringLiteral("<none: %1>").arg(db->reason());
            for (const plat::ColumnInfo& c : *columns)
                out << c.name + QLatin1Char(' ') + c.declaredType;
            return out.join(QStringLiteral(", "));
        };
        QCOMPARE(described("wopr1"), QStringLiteral("N INTEGER, Kk INTEGER, Memo1 TEXT, Score REAL"));
        QCOMPARE(described("GOODS"), QStringLiteral("id INTEGER, Name VARCHAR(40), Price REAL, Qty INTEGER"));
        QCOMPARE(described("kinds"),
                 QStringLiteral("k INTEGER, b BLOB, f BOOLEAN, n NUMERIC, d DATE, c CHARACTER(3)"));
        QVERIFY(described("nothing").startsWith(QStringLiteral("<none: ")));

        QCOMPARE(db->rowIdColumn("wopr1"), QStringLiteral("rowid"));
        QCOMPARE(db->rowIdColumn("Goods"), QStringLiteral("id"));
        QCOMPARE(db->rowIdColumn("kinds"), QStringLiteral("k"));
        QCOMPARE(db->rowIdColumn("keyless"), QString());
        QCOMPARE(db->rowIdColumn("nothing"), QString());
    }

    void reasonsPeopleActOn()
    {
        TESTPG_SCHEMA(schema);
        testpg::execSqliteScript(schema,
                                 "CREATE TABLE goods (id INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT,"
                                 "  Qty INTEGER CHECK (Qty IS NULL OR Qty >= 0));"
                                 "INSERT INTO goods (Name, Qty) VALUES ('Bint', 1)");
        auto db = connectTo(schema);
        auto refusal = [&](const QString& sql, const QVariant& value) {
            plat::Query q = db->query(sql);
            if (!q.ok()) return db->reason();
            q.bind(1, value);
            return q.next() || !q.failed() ? QStringLiteral("<no refusal>") : db->reason();
        };
        QString r = refusal("UPDATE goods SET \"Qty\" = ?1", -1);
        QVERIFY2(r.startsWith(QStringLiteral("значение нарушает ограничение таблицы (")), qPrintable(r));
        r = refusal("INSERT INTO goods (id) VALUES (?1)", 1);
        QVERIFY2(r.startsWith(QStringLiteral("такое значение в таблице уже есть (")), qPrintable(r));
        r = refusal("UPDATE goods SET \"Qty\" = ?1", QStringLiteral("много"));
        QVERIFY2(r.startsWith(QStringLiteral("значение не подходит к типу поля (")), qPrintable(r));
        r = refusal("UPDATE goods SET \"Qty\" = ?1", QStringLiteral("99999999999999999999"));
        QVERIFY2(r.startsWith(QStringLiteral("значение не подходит к типу поля (")), qPrintable(r));
        r = refusal("SELECT \"NoSuchField\" FROM goods WHERE id = ?1", 1);
        QVERIFY2(r.contains(QStringLiteral("NoSuchField")), qPrintable(r));

        // A row another PC holds is waited for, then refused as busy.
        auto theirs = connectTo(schema);
        QVERIFY(theirs->begin());
        plat::Query hold = theirs->query("SELECT \"Name\" FROM goods WHERE id = ?1" + theirs->lockRow());
        hold.bind(1, 1);
        QVERIFY(hold.next());
        QVERIFY(db->begin());
        r = refusal("SELECT \"Name\" FROM goods WHERE id = ?1" + db->lockRow(), 1);
        QVERIFY2(r.startsWith(QStringLiteral("запись занята другим компьютером (")), qPrintable(r));
        QVERIFY(!db->commit());
        db->rollback();
        theirs->rollback();
        QCOMPARE(answer(*db, "SELECT \"Name\" FROM goods WHERE id = ?1", {1}),
                 QVariant(QStringLiteral("Bint")));
    }

    void connectFailures_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no server") << "nosocket"
                                   << "сервер не отвечает";
        QTest::newRow("login refused") << "user=courseware_refused"
                                       << "сервер не принял вход";
        QTest::newRow("no such role") << "user=courseware_nobody_at_all"
                                      << "сервер не принял вход: на сервере нет такого пользователя";
        QTest::newRow("no such database") << "dbname=courseware_no_such_db"
                                          << "на сервере нет такой базы";
    }
    void connectFailures()
    {
        QFETCH(QString, change);
        QFETCH(QString, reason);
        TESTPG_SKIP_WITHOUT_SERVER();
        QTemporaryDir noServer;
        const QString connectionString =
            testpg::testServer() + QLatin1Char(' ') +
            (change == QLatin1String("nosocket") ? QStringLiteral("host=") + noServer.path() : change);
        const QString message = errorOf([&] { PostgresConnection::connect(connectionString); });
        const QString described = plat::describeServer(connectionString);
        const QString server =
            described.mid(QStringLiteral("сервер ").size()).section(QStringLiteral(", база "), 0, 0);
        const QString database = described.section(QStringLiteral(", база "), 1);
        const QString head =
            QStringLiteral("Не удалось подключиться к серверу %1 (база %2): ").arg(server, database);
        QVERIFY2(message.startsWith(head + reason), qPrintable(message));
        QVERIFY2(message.endsWith(QLatin1Char(')')), qPrintable(message)); // libpq's own words
    }

    // A string libpq cannot read is said to be so, without quoting back a password.
    void unreadableConnectionStrings()
    {
        QString message = errorOf([] { PostgresConnection::connect("host=h dbname=d password Sekret-123"); });
        QCOMPARE(message,
                 QStringLiteral("Не удалось подключиться к серверу: строка подключения записана неверно"));
        QVERIFY(!message.contains(QStringLiteral("Sekret-123")));
        message = errorOf([] { PostgresConnection::connect("host=h dbname"); });
        QVERIFY2(message.contains(QStringLiteral("строка подключения записана неверно (")),
                 qPrintable(message));
    }

    // A password goes nowhere but to the server: neither a wrong one nor a missing one is
    // told in a message.
    void passwordsStayOutOfMessages()
    {
        TESTPG_SKIP_WITHOUT_SERVER();
        const QString admin = qEnvironmentVariable("COURSEWARE_TEST_SERVER_ADMIN");
        if (admin.isEmpty()) QSKIP("COURSEWARE_TEST_SERVER_ADMIN is not set: no role with a password to try");
        const QString role = QStringLiteral("courseware_pw_%1").arg(QCoreApplication::applicationPid());
        PGconn* conn = PQconnectdb(admin.toUtf8().constData());
        PQsetNoticeProcessor(
            conn, [](void*, const char*) {}, nullptr);
        auto adminRun = [&](const QString& sql) {
            PGresult* r = PQexec(conn, sql.toUtf8().constData());
            const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
            PQclear(r);
            return ok;
        };
        adminRun(QStringLiteral("DROP ROLE IF EXISTS %1").arg(role));
        QVERIFY(adminRun(
            QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD 'right-one-42' IN ROLE courseware_password_login")
                .arg(role)));
        QTemporaryDir dir;
        const QString passfile = dir.filePath("pgpass");
        QFile empty(passfile);
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        empty.close();
        qputenv("PGPASSFILE", passfile.toUtf8());
        const QString base = testpg::testServer() + QStringLiteral(" user=") + role;
        const QString wrong =
            errorOf([&] { PostgresConnection::connect(base + " password=wrong-secret-17"); });
        const QString missing = errorOf([&] { PostgresConnection::connect(base); });
        auto right = PostgresConnection::connect(base + " password=right-one-42");
        const QString location = right->location();
        right.reset();
        qunsetenv("PGPASSFILE");
        adminRun(QStringLiteral("DROP ROLE %1").arg(role));
        PQfinish(conn);
        QVERIFY2(wrong.contains(QStringLiteral("сервер не принял вход: неверный пароль")), qPrintable(wrong));
        QVERIFY(!wrong.contains(QStringLiteral("wrong-secret-17")));
        QVERIFY2(missing.contains(QStringLiteral("нужен пароль")), qPrintable(missing));
        QVERIFY2(missing.contains(QStringLiteral("~/.pgpass")), qPrintable(missing));
        QVERIFY(!location.contains(QStringLiteral("right-one-42")));
    }

    // The server ended the connection (as at a restart): the next statement runs on a new
    // one. Inside a transaction the change is lost, and said to be, until rolled back.
    void brokenConnectionRecovers()
    {
        TESTPG_SCHEMA(schema);
        testpg::execSqliteScript(schema, "CREATE TABLE reg (Nom INTEGER); INSERT INTO reg VALUES (1)");
        auto db = connectTo(schema);
        auto other = connectTo(schema);
        auto endBackend = [&] {
            const QVariant ended =
                answer(*other, "SELECT pg_terminate_backend(?1::int, 5000)", {backendOf(*db)});
            return ended == QVariant(qint64(1));
        };
        plat::Query kept = db->query("SELECT count(*) FROM reg WHERE \"Nom\" = ?1");
        QVERIFY(endBackend());
        QCOMPARE(answer(*db, "SELECT \"Nom\" FROM reg"), QVariant(qint64(1)));
        // A statement prepared before the break runs too.
        kept.bind(1, 1);
        QVERIFY2(kept.next(), qPrintable(db->reason()));
        QCOMPARE(kept.int64(0), 1);
        QVERIFY(db->exec("UPDATE reg SET \"Nom\" = 2"));
        // The session's own settings come back with it.
        QCOMPARE(answer(*db, "SELECT current_setting('lock_timeout')"), QVariant(QStringLiteral("2s")));

        QVERIFY(db->begin());
        QVERIFY(db->exec("UPDATE reg SET \"Nom\" = 3"));
        QVERIFY(endBackend());
        QVERIFY(!db->exec("UPDATE reg SET \"Nom\" = 4"));
        QVERIFY2(db->reason().contains(QStringLiteral("связь с сервером прервалась")),
                 qPrintable(db->reason()));
        QCOMPARE(answer(*db, "SELECT 1").toString().left(8), QStringLiteral("<no row:"));
        QVERIFY(!db->commit());
        db->rollback();
        QCOMPARE(answer(*db, "SELECT \"Nom\" FROM reg"), QVariant(qint64(2)));
        QCOMPARE(testpg::storedValue(schema, "SELECT Nom FROM reg"), QVariant(qint64(2)));
    }

    // The connection broke while the server ran the statement: a SELECT is run again on a
    // new connection, a write is not (it would be done twice had it been done), and a
    // write inside a transaction leaves the transaction lost until rolled back.
    void connectionBrokenMidStatement()
    {
        TESTPG_SCHEMA(schema);
        testpg::execSqliteScript(schema, "CREATE TABLE reg (Nom INTEGER); INSERT INTO reg VALUES (1)");
        auto db = connectTo(schema);
        // Ends db's backend once it is asleep inside the statement.
        auto endWhileAsleep = [&] {
            const qint64 pid = backendOf(*db);
            return std::thread([pid, server = schema.connectionString()] {
                PGconn* conn = PQconnectdb(server.toUtf8().constData());
                const QByteArray asleep =
                    "SELECT 1 FROM pg_stat_activity WHERE pid = " + QByteArray::number(pid) +
                    " AND wait_event = 'PgSleep'";
                for (int i = 0; i < 3000; ++i) {
                    PGresult* r = PQexec(conn, asleep.constData());
                    const bool found = PQntuples(r) == 1;
                    PQclear(r);
                    if (found) break;
                    QThread::msleep(5);
                }
                PQclear(PQexec(
                    conn,
                    ("SELECT pg_terminate_backend(" + QByteArray::number(pid) + ", 5000)").constData()));
                PQfinish(conn);
            });
        };
        std::thread ender = endWhileAsleep();
        QCOMPARE(answer(*db, "SELECT count(*) FROM reg WHERE pg_sleep(?1) IS NOT NULL", {0.5}),
                 QVariant(qint64(1)));
        ender.join();

        ender = endWhileAsleep();
        plat::Query write = db->query("UPDATE reg SET \"Nom\" = \"Nom\" + 1 WHERE pg_sleep(?1) IS NOT NULL");
        write.bind(1, 1);
        QVERIFY(!write.next());
        ender.join();
        QVERIFY(write.failed());
        QVERIFY2(db->reason().startsWith(QStringLiteral("нет связи с сервером (")), qPrintable(db->reason()));
        QCOMPARE(answer(*db, "SELECT \"Nom\" FROM reg"), QVariant(qint64(1)));

        QVERIFY(db->begin());
        QVERIFY(db->exec("UPDATE reg SET \"Nom\" = 10"));
        ender = endWhileAsleep();
        write.reset();
        write.bind(1, 1);
        QVERIFY(!write.next());
        ender.join();
        QVERIFY(write.failed());
        QCOMPARE(answer(*db, "SELECT 1").toString().left(8), QStringLiteral("<no row:"));
        QVERIFY2(db->reason().contains(QStringLiteral("связь с сервером прервалась")),
                 qPrintable(db->reason()));
        QVERIFY(!db->commit());
        db->rollback();
        QCOMPARE(answer(*db, "SELECT \"Nom\" FROM reg"), QVariant(qint64(1)));
    }

    // More statements than are kept prepared: the first ones are prepared again, and one
    // held all along still runs.
    void preparedStatementsComeAndGo()
    {
        TESTPG_SCHEMA(schema);
        auto db = connectTo(schema);
        plat::Query held = db->query("SELECT ?1::bigint * 2");
        for (int i = 0; i < 250; ++i)
            QCOMPARE(answer(*db, QStringLiteral("SELECT %1 + ?1::bigint").arg(i % 130), {1}),
                     QVariant(qint64(i % 130 + 1)));
        held.bind(1, 21);
        QVERIFY2(held.next(), qPrintable(db->reason()));
        QCOMPARE(held.int64(0), 42);
    }

    // The helper the dataset's tests run their SQLite fixtures through on the server.
    void sqliteScriptsOnTheServer()
    {
        TESTPG_SCHEMA(schema);
        testpg::execSqliteScript(
            schema, "PRAGMA journal_mode = WAL;"
                    "CREATE TABLE t (N INTEGER, X REAL, S TEXT, Tag TEXT);"
                    "INSERT INTO t VALUES (1, 2.5, 'Abc', 'r0');"
                    "INSERT INTO t VALUES (NULL, NULL, '', 'r2');"
                    "CREATE TABLE goods (id INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT, Price REAL,"
                    "  Qty INTEGER CHECK (Qty IS NULL OR Qty >= 0), Word TEXT NOT NULL DEFAULT 'x');"
                    "INSERT INTO goods VALUES (7, 'Bint', 10, 1, 'w');"
                    "INSERT INTO goods (Name, Price) VALUES ('Вата', 5), ('Aspirin', 30);"
                    "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 300)"
                    "  INSERT INTO t (N, S) SELECT i % 3, 'n' || i FROM c;"
                    "CREATE INDEX t_s ON t (S);");
        QCOMPARE(testpg::storedValue(schema, "SELECT count(*) FROM t"), QVariant(qint64(302)));
        QCOMPARE(testpg::storedValue(schema, "SELECT X FROM t WHERE Tag = 'r0'"), QVariant(2.5));
        QCOMPARE(testpg::storedText(schema, "SELECT S FROM t WHERE Tag = 'r2'"), QString(""));
        QCOMPARE(testpg::storedText(schema, "SELECT max(id) FROM goods"), QStringLiteral("9"));
        QCOMPARE(testpg::storedText(schema, "SELECT Word FROM goods WHERE Name = 'Вата'"),
                 QStringLiteral("x"));
        // SQLite's byte order of texts, whatever the server's locale.
        QCOMPARE(testpg::storedText(schema, "SELECT string_agg(Name, ',' ORDER BY Name) FROM goods"),
                 QStringLiteral("Aspirin,Bint,Вата"));
        QVERIFY(!schema.run("UPDATE \"goods\" SET \"Qty\" = -1"));
        testpg::execSqliteScript(
            schema, "INSERT INTO goods (Name) VALUES ('Aaa'); UPDATE goods SET Price = 6 WHERE Name = 'Aaa'");
        QCOMPARE(testpg::storedValue(schema, "SELECT Price FROM goods WHERE id = 10"), QVariant(6.0));
        testpg::execSqliteScript(schema,
                                 "CREATE TABLE items (id INTEGER PRIMARY KEY AUTOINCREMENT, title TEXT,"
                                 "  maker INTEGER);"
                                 "INSERT INTO items (title, maker) VALUES ('a', 2), ('c', NULL), ('d', '3');"
                                 "CREATE TABLE wopr1 (N INTEGER, Memo1 TEXT, Score);"
                                 "INSERT INTO wopr1 VALUES (1, '{\\rtf1\\ansi \\b Hello\\b0}', 2.5);");
        QCOMPARE(testpg::storedValue(schema, "SELECT maker FROM items WHERE title = 'd'"),
                 QVariant(qint64(3)));
        QCOMPARE(testpg::storedText(schema, "SELECT Memo1 FROM wopr1"),
                 QStringLiteral("{\\rtf1\\ansi \\b Hello\\b0}"));
        // A column of no type holds what it is given as text.
        QCOMPARE(testpg::storedValue(schema, "SELECT Score FROM wopr1"), QVariant(QStringLiteral("2.5")));
        auto db = connectTo(schema);
        QCOMPARE(db->rowIdColumn("t"), QStringLiteral("rowid"));
        QCOMPARE(db->rowIdColumn("goods"), QStringLiteral("id"));
        const qint64 version = db->dataVersion("goods");
        testpg::execSqliteScript(schema, "DELETE FROM goods WHERE Name = 'Aaa'");
        QVERIFY(db->dataVersion("goods") != version);
    }
};

QTEST_GUILESS_MAIN(TestPostgres)
#include "tst_data_postgres.moc"
