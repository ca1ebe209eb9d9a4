// Two copies of the lesson player storing into one register at once: each its own new
// students' results and, both, the results of one shared student, through the store the
// results window makes. Nothing stored is lost or lands in another row. The copies are
// this test program started again as `--writer NAME STORES REGISTER local|share`.
//
// TWOWRITERS_STORES sets the stores of each copy (1,000 when unset; CTest runs fewer).
#include "lessonstate.h"
#include "registerstore.h"
#include "resultswindow.h"

#include "app/error.h"
#include "data/connection.h"
#include "data/dataset.h"
#include "data/storeconnection.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

namespace student = registerstore::field;

const QString SharedStudent = QStringLiteral("Общий Ученик");

int storesPerWriter()
{
    bool ok = false;
    const int stores = qEnvironmentVariableIntValue("TWOWRITERS_STORES", &ok);
    return ok && stores > 0 ? stores : 1000;
}

QString ownStudent(const QString& writer, int i)
{
    return QStringLiteral("%1-%2").arg(writer).arg(i, 5, 10, QLatin1Char('0'));
}

// The lesson of store i: new students' lessons vary, the shared student's add 1 each.
LessonState lessonOf(int i, bool shared)
{
    LessonState state;
    state.signedIn = true;
    state.rightCount = shared ? 1 : 6 + i % 5;
    state.wrongCount = shared ? 0 : i % 3;
    state.currentPage = i + 1;
    return state;
}

// One copy of the program: half its stores into students it adds, as the journal adds them,
// half into the shared student. A refused store is tried again, as the student does with
// «Нет» in the results window's question.
int runWriter(const QString& name, int stores, const QString& path, bool onShare)
{
    if (onShare) plat::setFileSystemCheck([](const QString&) { return false; });
    int refusals = 0;
    int rereads = 0; // stores made again because the other copy stored into the row first
    QString lastRefusal;
    try {
        plat::Dataset reg;
        reg.setDatabaseFile(path);
        reg.setTableName(QString::fromLatin1(registerstore::TableName));
        reg.setSort(QString::fromLatin1(student::Name));
        reg.open();
        if (!reg.locate(QString::fromLatin1(student::Name), SharedStudent))
            throw plat::Error("no shared student");
        const qint64 sharedRow = reg.rowId();
        const auto storeLesson = [&](qint64 row, const LessonState& lesson) {
            for (;;) {
                try {
                    if (!reg.moveToRowId(row)) throw plat::Error(QStringLiteral("row %1 gone").arg(row));
                    rereads += storeResults(reg, lesson, true) - 1;
                    return;
                } catch (const plat::Error& e) {
                    ++refusals;
                    lastRefusal = e.message();
                    reg.cancel(); // as the results window drops the pending change
                }
            }
        };
        for (int i = 0; i < stores; ++i) {
            if (i % 2 == 0) {
                reg.append();
                reg.setValue(QString::fromLatin1(student::Number), 100 + i);
                reg.setValue(QString::fromLatin1(student::Name), ownStudent(name, i));
                reg.setValue(QString::fromLatin1(student::Class), name);
                for (;;) {
                    try {
                        reg.post(); // a refusal keeps the new row with its values
                        break;
                    } catch (const plat::Error& e) {
                        ++refusals;
                        lastRefusal = e.message();
                    }
                }
                storeLesson(reg.rowId(), lessonOf(i, false));
            } else {
                // The results window reads the row when it opens and stores it when the
                // student leaves: the other copy stores into it in between.
                if (!reg.moveToRowId(sharedRow)) throw plat::Error("shared student gone");
                reg.value(QString::fromLatin1(student::Rating));
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                storeLesson(sharedRow, lessonOf(i, true));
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
};

QMultiHash<QString, StoredRow> storedRows(const QString& path)
{
    QMultiHash<QString, StoredRow> rows;
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT Fio, Nom, Gruppa, Rejting, Page, ocenka FROM reg", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        StoredRow row{sqlite3_column_int64(st, 1),
                      QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 2))),
                      sqlite3_column_double(st, 3), sqlite3_column_int64(st, 4),
                      sqlite3_column_double(st, 5)};
        rows.insert(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))), row);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows;
}

QString storedText(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_stmt* st = nullptr;
    QString text;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return text;
}

void execute(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    const QString message = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_close(db);
    QVERIFY2(rc == SQLITE_OK, qPrintable(message));
}

// A register as the program makes it, with the shared student and one other.
QString makeRegister(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QString::fromLatin1(registerstore::FileName));
    registerstore::ensure(path);
    execute(path, "INSERT INTO reg (Nom, Fio, Gruppa, Rejting, Page, ocenka) VALUES "
                  "(2, 'Общий Ученик', 'общая', 0, 0, 0), (3, 'Зуева Ольга', '7А', 10, 2, 3)");
    return path;
}

} // namespace

class TwoWritersTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { plat::setFileSystemCheck({}); }

    void twoCopiesStoreAtOnce_data()
    {
        QTest::addColumn<bool>("onShare");
        QTest::newRow("local disk (WAL)") << false;
        QTest::newRow("shared folder (rollback journal)") << true;
    }

    void twoCopiesStoreAtOnce()
    {
        QFETCH(bool, onShare);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = makeRegister(dir);
        const int stores = storesPerWriter();
        const QStringList writers{QStringLiteral("А"), QStringLiteral("Б")};

        QElapsedTimer clock;
        clock.start();
        std::vector<std::unique_ptr<QProcess>> copies;
        for (const QString& name : writers) {
            auto copy = std::make_unique<QProcess>();
            copy->start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--writer"), name, QString::number(stores), path,
                         onShare ? QStringLiteral("share") : QStringLiteral("local")});
            QVERIFY(copy->waitForStarted());
            copies.push_back(std::move(copy));
        }
        QStringList said;
        for (auto& copy : copies) {
            QVERIFY(copy->waitForFinished(-1));
            const QString out = QString::fromUtf8(copy->readAllStandardOutput()).trimmed();
            const QString err = QString::fromUtf8(copy->readAllStandardError()).trimmed();
            QVERIFY2(copy->exitStatus() == QProcess::NormalExit && copy->exitCode() == 0, qPrintable(err));
            said << out;
        }
        qInfo().noquote() << QStringLiteral("%1 stores by each of two copies in %2 ms; %3")
                                 .arg(stores)
                                 .arg(clock.elapsed())
                                 .arg(said.join(QStringLiteral("; ")));

        const QMultiHash<QString, StoredRow> rows = storedRows(path);
        const int ownPerWriter = (stores + 1) / 2;
        QCOMPARE(rows.size(), 2 + 2 * ownPerWriter);
        int crossed = 0;
        int missing = 0;
        for (const QString& name : writers) {
            for (int i = 0; i < stores; i += 2) {
                const QList<StoredRow> found = rows.values(ownStudent(name, i));
                if (found.size() != 1) {
                    ++missing;
                    continue;
                }
                const StoredRow& row = found.first();
                const LessonState lesson = lessonOf(i, false);
                if (row.number != 100 + i || row.group != name ||
                    row.rating != lesson.rightCount - lesson.wrongCount || row.page != i + 1 ||
                    row.grade != grades::stored(0, lesson.rightCount, lesson.wrongCount))
                    ++crossed;
            }
        }
        QCOMPARE(missing, 0);
        QCOMPARE(crossed, 0);
        const StoredRow shared = rows.value(SharedStudent);
        QCOMPARE(shared.rating, double(2 * (stores / 2))); // every lesson added once
        QCOMPARE(shared.grade, 0.0);                       // one answer a lesson: no grade
        QVERIFY(shared.page % 2 == 0 && shared.page >= 2 && shared.page <= stores);
        const StoredRow untouched = rows.value(QStringLiteral("Зуева Ольга"));
        QCOMPARE(untouched.rating, 10.0);
        QCOMPARE(untouched.page, qint64(2));
        QCOMPARE(storedText(path, "PRAGMA integrity_check"), QStringLiteral("ok"));
        // Both copies closed: the file is back in the rollback journal, nothing beside it.
        QCOMPARE(storedText(path, "PRAGMA journal_mode"), QStringLiteral("delete"));
        QVERIFY(!QFile::exists(path + "-wal"));
    }

    void storeIntoARowChangedSinceItWasRead_data()
    {
        QTest::addColumn<double>("theirRating"); // what the other copy stored over 10
        QTest::addColumn<double>("theirGrade");
        QTest::newRow("another lesson") << 15.0 << 4.0;
        // Their lesson came to the very sum this one would store: still both count.
        QTest::newRow("the same sum") << 14.0 << 3.0;
    }

    void storeIntoARowChangedSinceItWasRead()
    {
        // Another copy stores the same student's results between this copy's read of the
        // row and its store: both lessons count.
        QFETCH(double, theirRating);
        QFETCH(double, theirGrade);
        QTemporaryDir dir;
        const QString path = makeRegister(dir);
        plat::Dataset reg;
        reg.setDatabaseFile(path);
        reg.setTableName(QString::fromLatin1(registerstore::TableName));
        reg.open();
        QVERIFY(reg.locate(QString::fromLatin1(student::Name), QStringLiteral("Зуева Ольга")));
        QCOMPARE(reg.asFloat(QString::fromLatin1(student::Rating)), 10.0); // read, as the window shows it
        execute(path, qPrintable(QStringLiteral("UPDATE reg SET Rejting = %1, ocenka = %2, Page = 9 "
                                                "WHERE Fio = 'Зуева Ольга'")
                                     .arg(theirRating)
                                     .arg(theirGrade)));
        LessonState lesson;
        lesson.signedIn = true;
        lesson.rightCount = 5;
        lesson.wrongCount = 1;
        lesson.currentPage = 4;
        QCOMPARE(storeResults(reg, lesson, true), 2); // read again once
        QCOMPARE(reg.state(), plat::Dataset::State::Browse);
        reg.close();
        const StoredRow row = storedRows(path).value(QStringLiteral("Зуева Ольга"));
        QCOMPARE(row.rating, theirRating + 4);                 // theirs and this lesson's
        QCOMPARE(row.grade, grades::stored(theirGrade, 5, 1)); // averaged with the grade stored now
        QCOMPARE(row.page, qint64(4));
    }

    void refusedStoreIsReportedAndStoredOnceLater()
    {
        QTemporaryDir dir;
        const QString path = makeRegister(dir);
        plat::Dataset reg;
        reg.setDatabaseFile(path);
        reg.setTableName(QString::fromLatin1(registerstore::TableName));
        reg.open();
        QVERIFY(reg.locate(QString::fromLatin1(student::Name), QStringLiteral("Зуева Ольга")));
        LessonState lesson;
        lesson.signedIn = true;
        lesson.rightCount = 3;
        lesson.wrongCount = 1;
        lesson.currentPage = 5;
        storeResults(reg, lesson, true); // the file is written ahead from here on
        QCOMPARE(plat::journalMode(reg.connection()->sqliteHandle()), plat::JournalMode::WriteAhead);

        // Another program holds the register for writing longer than a store waits.
        sqlite3* other = nullptr;
        QCOMPARE(sqlite3_open(path.toUtf8().constData(), &other), SQLITE_OK);
        QCOMPARE(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        QString message;
        try {
            storeResults(reg, lesson, true);
        } catch (const plat::Error& e) {
            message = e.message();
        }
        QVERIFY2(message.contains(QStringLiteral("файл занят другой программой")), qPrintable(message));
        QVERIFY2(message.contains(QFileInfo(path).absoluteFilePath()), qPrintable(message));
        reg.cancel(); // as the results window does before asking
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        QCOMPARE(storedRows(path).value(QStringLiteral("Зуева Ольга")).rating, 12.0);

        storeResults(reg, lesson, true); // the student's second try
        reg.close();
        QCOMPARE(storedRows(path).value(QStringLiteral("Зуева Ольга")).rating, 14.0);
        QCOMPARE(storedRows(path).size(), 2);
    }
};

int main(int argc, char** argv)
{
    if (argc == 6 && qstrcmp(argv[1], "--writer") == 0) {
        QCoreApplication app(argc, argv);
        return runWriter(QString::fromUtf8(argv[2]), QByteArray(argv[3]).toInt(), QString::fromUtf8(argv[4]),
                         qstrcmp(argv[5], "share") == 0);
    }
    QApplication app(argc, argv);
    TwoWritersTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_twowriters.moc"
