// A class of PCs on one register on a PostgreSQL server: thirty copies of the lesson
// player's store start at once, each signs its own student in by code word (a new row, as
// the sign-in window makes it) and stores a hundred lessons' results, every other one into
// a student all of them share. Nothing stored is lost, no result lands in another row, every
// student keeps a number of their own, and every code word's hash still matches its student.
// The copies are this test program started again as `--client N STORES SERVER`.
//
// CLASS_CLIENTS and CLASS_STORES change the thirty and the hundred (for trying by hand).
#include "lessonstate.h"
#include "registerstore.h"
#include "resultswindow.h"

#include "app/error.h"
#include "data/connection.h"
#include "data/dataset.h"

#include "pgschema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QSet>
#include <QtTest>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

namespace student = registerstore::field;

const QString SharedStudent = QStringLiteral("Общий Ученик");

int setting(const char* name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

QString studentName(int client)
{
    return QStringLiteral("Ученик %1").arg(client, 2, 10, QLatin1Char('0'));
}

QString codeWord(int client)
{
    return QStringLiteral("слово-%1").arg(client);
}

// The lesson of store i: the student's own lessons vary, the shared student's add 1 each.
LessonState lessonOf(int client, int i, bool shared)
{
    LessonState state;
    state.signedIn = true;
    state.rightCount = shared ? 1 : 6 + (client + i) % 5;
    state.wrongCount = shared ? 0 : i % 3;
    state.currentPage = i + 1;
    return state;
}

// Signs the client's student in as the sign-in window does: the row with the code word's
// hash, or a new row with the next number, settled against the other PCs' new rows.
qint64 signIn(plat::Dataset& reg, int client)
{
    const QString hash = registerstore::hashCodeWord(*reg.connection(), codeWord(client));
    if (reg.locate(QString::fromLatin1(student::CodeWord), hash)) return reg.rowId();
    qint64 next = 2;
    for (int i = 0; i < reg.recordCount(); ++i) {
        const QVariant nom = reg.valueAt(i, QString::fromLatin1(student::Number));
        if (!nom.isNull()) next = std::max(next, nom.toLongLong() + 1);
    }
    reg.insert();
    reg.setValue(QString::fromLatin1(student::CodeWord), hash);
    reg.setValue(QString::fromLatin1(student::Number), next);
    reg.setValue(QString::fromLatin1(student::Name), studentName(client));
    reg.setValue(QString::fromLatin1(student::Class), QStringLiteral("9Б"));
    reg.setValue(QString::fromLatin1(student::Rating), 0);
    reg.setValue(QString::fromLatin1(student::Page), 0);
    reg.setValue(QString::fromLatin1(student::Grade), 0);
    reg.post();
    const qint64 row = reg.rowId();
    registerstore::settleNewStudentNumber(*reg.connection(), row);
    return row;
}

int runClient(int client, int stores, const QString& server)
{
    int refusals = 0;
    int rereads = 0;
    QString lastRefusal;
    try {
        registerstore::ensureOnServer(*plat::connectToServer(server));
        plat::Dataset reg;
        reg.setServer(server);
        reg.setTableName(QString::fromLatin1(registerstore::TableName));
        reg.setSort(QString::fromLatin1(student::Name));
        reg.open();
        const qint64 ownRow = signIn(reg, client);
        if (!reg.locate(QString::fromLatin1(student::Name), SharedStudent))
            throw plat::Error("no shared student");
        const qint64 sharedRow = reg.rowId();
        for (int i = 0; i < stores; ++i) {
            const bool shared = i % 2 == 1;
            // A refused store is tried again, as the student does with «Нет» in the results
            // window's question.
            for (;;) {
                try {
                    if (!reg.moveToRowId(shared ? sharedRow : ownRow)) throw plat::Error("row gone");
                    rereads += storeResults(reg, lessonOf(client, i, shared), true) - 1;
                    break;
                } catch (const plat::Error& e) {
                    ++refusals;
                    lastRefusal = e.message();
                    reg.cancel();
                }
            }
        }
        reg.close();
    } catch (const plat::Error& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 2;
    }
    std::printf("refusals %d, stores read again %d\n", refusals, rereads);
    if (refusals > 0) std::printf("last refusal: %s\n", qPrintable(lastRefusal));
    return 0;
}

struct StoredRow
{
    qint64 number = 0;
    QString group;
    double rating = 0;
    qint64 page = 0;
    double grade = 0;
    QString word;
};

QMultiHash<QString, StoredRow> storedRows(plat::Connection& server)
{
    QMultiHash<QString, StoredRow> rows;
    plat::Query read = server.query(QStringLiteral(
        "SELECT \"Fio\", \"Nom\", \"Gruppa\", \"Rejting\", \"Page\", \"ocenka\", \"Word\" FROM reg"));
    while (read.next())
        rows.insert(read.value(0).toString(),
                    {read.int64(1), read.value(2).toString(), read.value(3).toDouble(), read.int64(4),
                     read.value(5).toDouble(), read.value(6).toString()});
    if (read.failed()) qWarning().noquote() << server.reason();
    return rows;
}

} // namespace

class ClassRegisterTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aClassStoresIntoOneRegister()
    {
        TESTPG_SCHEMA(schema);
        // The register as the set-up script makes it on a school's server.
        for (const char* file : {"/platform/data/server/common.sql", "/lessonplayer/server/register.sql"}) {
            QFile sql(QStringLiteral(COURSEWARE_SOURCE_DIR) + QLatin1String(file));
            QVERIFY2(sql.open(QIODevice::ReadOnly), file);
            QVERIFY2(schema.run(QString::fromUtf8(sql.readAll())), qPrintable(schema.error()));
        }
        const std::unique_ptr<plat::Connection> server = plat::connectToServer(schema.connectionString());
        // The register's key with the least work libsodium allows: thirty hashes at once
        // with the classroom's limits would take 64 MB each, and this is not their test.
        plat::Query key = server->query(QStringLiteral("INSERT INTO reg_key (salt, opslimit, memlimit) "
                                                       "VALUES (?1, 1, 8192)"));
        key.bind(1, QByteArray(16, 'k'));
        while (key.next()) {
        }
        QVERIFY2(!key.failed(), qPrintable(server->reason()));
        QVERIFY2(server->exec(
                     QStringLiteral("INSERT INTO reg (\"Nom\", \"Fio\", \"Gruppa\", \"Rejting\", \"Page\", "
                                    "\"ocenka\") VALUES (1, 'Учитель', '', 0, 1, 0), "
                                    "(2, 'Общий Ученик', 'общая', 0, 0, 0)")),
                 qPrintable(server->reason()));

        const int clients = setting("CLASS_CLIENTS", 30);
        const int stores = setting("CLASS_STORES", 100);
        QElapsedTimer clock;
        clock.start();
        std::vector<std::unique_ptr<QProcess>> copies;
        for (int client = 1; client <= clients; ++client) {
            auto copy = std::make_unique<QProcess>();
            copy->start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--client"), QString::number(client), QString::number(stores),
                         schema.connectionString()});
            QVERIFY(copy->waitForStarted());
            copies.push_back(std::move(copy));
        }
        int refusals = 0;
        int rereads = 0;
        for (auto& copy : copies) {
            QVERIFY(copy->waitForFinished(-1));
            const QString out = QString::fromUtf8(copy->readAllStandardOutput()).trimmed();
            const QString err = QString::fromUtf8(copy->readAllStandardError()).trimmed();
            QVERIFY2(copy->exitStatus() == QProcess::NormalExit && copy->exitCode() == 0, qPrintable(err));
            const QStringList words = out.split(QLatin1Char(' '));
            if (words.size() >= 6) {
                refusals += words.at(1).chopped(1).toInt();
                rereads += words.at(5).toInt();
            }
        }
        qInfo().noquote() << QStringLiteral(
                                 "%1 clients × %2 stores in %3 ms; refusals %4, stores read again %5")
                                 .arg(clients)
                                 .arg(stores)
                                 .arg(clock.elapsed())
                                 .arg(refusals)
                                 .arg(rereads);

        const QMultiHash<QString, StoredRow> rows = storedRows(*server);
        QCOMPARE(rows.size(), clients + 2);
        int lost = 0;
        int crossed = 0;
        int badHashes = 0;
        QSet<qint64> numbers;
        for (int client = 1; client <= clients; ++client) {
            const QList<StoredRow> found = rows.values(studentName(client));
            if (found.size() != 1) {
                ++lost;
                continue;
            }
            const StoredRow& row = found.first();
            numbers.insert(row.number);
            double rating = 0;
            double grade = 0;
            int lastPage = 0;
            for (int i = 0; i < stores; i += 2) {
                const LessonState lesson = lessonOf(client, i, false);
                rating += lesson.rightCount - lesson.wrongCount;
                grade = grades::stored(grade, lesson.rightCount, lesson.wrongCount);
                lastPage = lesson.currentPage;
            }
            if (row.rating != rating || row.grade != grade || row.page != lastPage || row.group != "9Б")
                ++crossed;
            if (row.word != registerstore::hashCodeWord(*server, codeWord(client))) ++badHashes;
        }
        QCOMPARE(lost, 0);
        QCOMPARE(crossed, 0);
        QCOMPARE(badHashes, 0);
        QCOMPARE(numbers.size(), clients); // a number of their own each
        QVERIFY(!numbers.contains(1) && !numbers.contains(2));
        const StoredRow shared = rows.value(SharedStudent);
        QCOMPARE(shared.rating, double(clients * (stores / 2))); // every lesson added once
        const StoredRow teacher = rows.value(QStringLiteral("Учитель"));
        QCOMPARE(teacher.number, qint64(1));
        QCOMPARE(teacher.rating, 0.0);
    }
};

int main(int argc, char* argv[])
{
    if (argc == 5 && qstrcmp(argv[1], "--client") == 0) {
        QCoreApplication app(argc, argv);
        return runClient(QString::fromLocal8Bit(argv[2]).toInt(), QString::fromLocal8Bit(argv[3]).toInt(),
                         QString::fromLocal8Bit(argv[4]));
    }
    QCoreApplication app(argc, argv);
    ClassRegisterTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_classregister.moc"
