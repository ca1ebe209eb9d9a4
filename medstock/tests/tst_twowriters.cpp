// Two copies of the pharmacy program storing into one register at once, through the data
// module as the windows use it: each adds, edits and deletes medicines of its own, and
// both edit one shared medicine. Nothing stored is lost or lands in another row. The
// copies are this test program started again as `--writer NAME STORES FOLDER local|share`.
//
// TWOWRITERS_STORES sets the stores of each copy (1,000 when unset; CTest runs fewer).
#include "fixture.h"

#include "medicinedata.h"
#include "medicinestore.h"

#include "app/error.h"
#include "app/messages.h"
#include "data/connection.h"
#include "data/dataset.h"
#include "data/storeconnection.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QProcess>
#include <QtTest>

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <thread>

using State = plat::Dataset::State;

namespace {

namespace medicine = medstore::medicine;

// The shared medicine (Парацетамол) keeps a count in its Latin name. The copies add steps
// of different sizes, so a change of one copy can never look like one of the other's.
constexpr qint64 SharedId = 1;

int storesPerWriter()
{
    bool ok = false;
    const int stores = qEnvironmentVariableIntValue("TWOWRITERS_STORES", &ok);
    return ok && stores > 0 ? stores : 1000;
}

int stepOf(const QString& writer)
{
    return writer == QStringLiteral("А") ? 1 : 1000;
}

QString ownName(const QString& writer, int i)
{
    return QStringLiteral("%1-%2").arg(writer).arg(i, 5, 10, QLatin1Char('0'));
}

QString editedLatin(const QString& writer, int i)
{
    return ownName(writer, i) + QStringLiteral(" изм.");
}

// Store i of a copy: every other one adds to the shared count; the rest in turn add a
// medicine, edit it, and add a medicine and delete it.
enum class Step { Add, Edit, AddAndDelete, Count };

Step stepAt(int i)
{
    return i % 2 ? Step::Count : Step((i / 2) % 3);
}

int runWriter(const QString& name, int stores, const QString& folder, bool onShare)
{
    if (onShare) plat::setFileSystemCheck([](const QString&) { return false; });
    QDir::setCurrent(folder);
    int refusals = 0;
    int conflicts = 0;
    QString unexpected;
    // The pharmacist's answers: another copy's change to the shared medicine is kept, and
    // the count is read and raised again.
    plat::setMessageHook([&](const plat::MessageRequest& box) {
        if (box.text.contains(QStringLiteral("изменена другой копией программы"))) {
            ++conflicts;
            return QMessageBox::No;
        }
        unexpected = box.text;
        return QMessageBox::No;
    });
    try {
        MedicineData data;
        data.openRegister();
        plat::Dataset* medicines = data.medicines();
        // A refused store keeps the row in edit or insert state with its values: stored again.
        const auto post = [&] {
            for (;;) {
                try {
                    medicines->post();
                    return;
                } catch (const plat::Error&) {
                    ++refusals;
                }
            }
        };
        const auto add = [&](const QString& medicineName, int i) {
            medicines->append();
            medicines->setValue(medicine::Name, medicineName);
            medicines->setValue(medicine::LatinName, medicineName);
            medicines->setValue(medicine::Group, 1 + i % 3);
            medicines->setValue(medicine::Maker, 1 + i % 3);
            medicines->setValue(medicine::Made, QDate(2020, 1, 1).addDays(i));
            post();
            return medicines->rowId();
        };
        qint64 lastAdded = -1;
        for (int i = 0; i < stores; ++i) {
            switch (stepAt(i)) {
            case Step::Add:
                lastAdded = add(ownName(name, i), i);
                break;
            case Step::Edit:
                if (!medicines->moveToRowId(lastAdded)) throw plat::Error(QStringLiteral("own row gone"));
                medicines->setValue(medicine::LatinName, editedLatin(name, i - 2));
                medicines->setValue(medicine::Expiry, QDate(2030, 1, 1).addDays(i));
                post();
                break;
            case Step::Count:
                for (;;) {
                    if (!medicines->moveToRowId(SharedId))
                        throw plat::Error(QStringLiteral("shared row gone"));
                    const qint64 count = medicines->asInteger(medicine::LatinName);
                    // The dialog is open for a while: the other copy stores meanwhile.
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    medicines->setValue(medicine::LatinName, QString::number(count + stepOf(name)));
                    const int conflictsBefore = conflicts;
                    post();
                    if (conflicts == conflictsBefore) break;
                }
                break;
            case Step::AddAndDelete:
                add(ownName(name, i), i);
                for (;;) {
                    try {
                        medicines->remove();
                        break;
                    } catch (const plat::Error&) {
                        ++refusals;
                    }
                }
                break;
            }
        }
    } catch (const plat::Error& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 2;
    }
    if (!unexpected.isEmpty()) {
        std::fprintf(stderr, "unexpected message: %s\n", qPrintable(unexpected));
        return 3;
    }
    std::printf("refusals %d, conflicts asked about %d\n", refusals, conflicts);
    return 0;
}

} // namespace

class TwoWritersTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        plat::setFileSystemCheck({});
        plat::setMessageHook({});
    }

    void twoCopiesStoreAtOnce_data()
    {
        QTest::addColumn<bool>("onShare");
        if (MedFixture::onServer()) {
            QTest::newRow("server") << false; // the folder holds server.conf alone
            return;
        }
        QTest::newRow("local disk (WAL)") << false;
        QTest::newRow("shared folder (rollback journal)") << true;
    }

    void twoCopiesStoreAtOnce()
    {
        QFETCH(bool, onShare);
        MedFixture fx;
        fx.writeRegister();
        fx.execute("UPDATE lekarstva SET latinskoenazvanie = '0' WHERE id = 1");
        const int stores = storesPerWriter();
        const QStringList writers{QStringLiteral("А"), QStringLiteral("Б")};

        QElapsedTimer clock;
        clock.start();
        std::vector<std::unique_ptr<QProcess>> copies;
        for (const QString& name : writers) {
            auto copy = std::make_unique<QProcess>();
            copy->start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--writer"), name, QString::number(stores), fx.folder(),
                         onShare ? QStringLiteral("share") : QStringLiteral("local")});
            QVERIFY(copy->waitForStarted());
            copies.push_back(std::move(copy));
        }
        QStringList said;
        for (auto& copy : copies) {
            QVERIFY(copy->waitForFinished(-1));
            const QString err = QString::fromUtf8(copy->readAllStandardError()).trimmed();
            QVERIFY2(copy->exitStatus() == QProcess::NormalExit && copy->exitCode() == 0, qPrintable(err));
            said << QString::fromUtf8(copy->readAllStandardOutput()).trimmed();
        }
        qInfo().noquote() << QStringLiteral("%1 stores by each of two copies in %2 ms; %3")
                                 .arg(stores)
                                 .arg(clock.elapsed())
                                 .arg(said.join(QStringLiteral("; ")));

        // Every medicine as stored, by name.
        QMultiHash<QString, QStringList> rows;
        for (const QString& line : fx.storedColumn(
                 "SELECT nazvanie || '|' || coalesce(latinskoenazvanie, '') || '|' || "
                 "coalesce(CAST(gruppa AS TEXT), '') || '|' || coalesce(CAST(proizvoditel AS TEXT), '') "
                 "|| '|' || coalesce(dataizg, '') || '|' || coalesce(srokgodnosti, '') "
                 "FROM lekarstva WHERE id <> 6")) {
            const QStringList fields = line.split(QLatin1Char('|'));
            rows.insert(fields.first(), fields.mid(1));
        }
        int missing = 0;
        int crossed = 0;
        int counted = 0;
        for (const QString& name : writers) {
            for (int i = 0; i < stores; ++i) {
                const QList<QStringList> found = rows.values(ownName(name, i));
                if (stepAt(i) == Step::Count) counted += stepOf(name);
                if (stepAt(i) == Step::AddAndDelete) {
                    if (!found.isEmpty()) ++crossed; // a deleted row came back
                    continue;
                }
                if (stepAt(i) != Step::Add) continue;
                if (found.size() != 1) {
                    ++missing;
                    continue;
                }
                const bool edited = i + 2 < stores;
                const QString made = QDate(2020, 1, 1).addDays(i).toString(Qt::ISODate);
                const QString expiry =
                    edited ? QDate(2030, 1, 1).addDays(i + 2).toString(Qt::ISODate) : QString();
                const QStringList expected{edited ? editedLatin(name, i) : ownName(name, i),
                                           QString::number(1 + i % 3), QString::number(1 + i % 3), made,
                                           expiry};
                if (found.first() != expected) {
                    ++crossed;
                    qWarning() << ownName(name, i) << found.first() << expected;
                }
            }
        }
        QCOMPARE(missing, 0);
        QCOMPARE(crossed, 0);
        QCOMPARE(rows.size(), 5 + 2 * ((stores + 5) / 6)); // the fixture's five, the added ones
        QCOMPARE(fx.stored("SELECT latinskoenazvanie FROM lekarstva WHERE id = 1").toString(),
                 QString::number(counted));
        if (MedFixture::onServer()) return;
        QCOMPARE(fx.stored("PRAGMA integrity_check").toString(), QStringLiteral("ok"));
        QCOMPARE(fx.stored("PRAGMA journal_mode").toString(), QStringLiteral("delete"));
        QVERIFY(!QFile::exists(fx.registerPath() + "-wal"));
    }

    void refusedStoreKeepsTheRowAndStoresItOnce_data()
    {
        QTest::addColumn<bool>("adding");
        QTest::newRow("new medicine") << true;
        QTest::newRow("edited medicine") << false;
    }

    void refusedStoreKeepsTheRowAndStoresItOnce()
    {
        if (MedFixture::onServer()) QSKIP("holds the file with an SQLite lock");
        // Another program holds the register for writing longer than a store waits.
        QFETCH(bool, adding);
        MedFixture fx;
        fx.writeRegister();
        QDir::setCurrent(fx.folder());
        MedicineData data;
        data.openRegister();
        plat::Dataset* medicines = data.medicines();
        // A first store puts the file in WAL, where the other program's lock is on writing alone.
        medicines->setValue(medicine::Expiry, QDate(2031, 1, 1));
        medicines->post();
        QCOMPARE(plat::journalMode(medicines->connection()->sqliteHandle()), plat::JournalMode::WriteAhead);

        if (adding)
            medicines->append();
        else
            QVERIFY(medicines->moveToRowId(2));
        medicines->setValue(medicine::Name, QStringLiteral("Йод"));
        sqlite3* other = nullptr;
        QCOMPARE(sqlite3_open(fx.registerPath().toUtf8().constData(), &other), SQLITE_OK);
        QCOMPARE(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        QString message;
        try {
            medicines->post();
        } catch (const plat::Error& e) {
            message = e.message();
        }
        QVERIFY2(message.contains(QStringLiteral("файл занят другой программой")), qPrintable(message));
        QVERIFY2(message.contains(fx.registerPath()), qPrintable(message));
        QVERIFY2(message.contains(medstore::Medicines), qPrintable(message));
        QCOMPARE(medicines->state(), adding ? State::Insert : State::Edit);
        QCOMPARE(medicines->value(medicine::Name).toString(), QStringLiteral("Йод"));
        // The other program reads the register as before while it holds it.
        QCOMPARE(fx.stored("SELECT count(*) FROM lekarstva WHERE nazvanie = 'Йод'").toInt(), 0);
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);

        medicines->post();
        QCOMPARE(medicines->state(), State::Browse);
        QCOMPARE(fx.stored("SELECT count(*) FROM lekarstva WHERE nazvanie = 'Йод'").toInt(), 1);
        QCOMPARE(fx.stored("SELECT count(*) FROM lekarstva").toInt(), adding ? 7 : 6);
        QCOMPARE(fx.stored("SELECT count(*) FROM lekarstva WHERE nazvanie = 'Аспирин'").toInt(),
                 adding ? 1 : 0);
    }
};

int main(int argc, char** argv)
{
    if (argc == 6 && qstrcmp(argv[1], "--writer") == 0) {
        QApplication app(argc, argv);
        return runWriter(QString::fromUtf8(argv[2]), QByteArray(argv[3]).toInt(), QString::fromUtf8(argv[4]),
                         qstrcmp(argv[5], "share") == 0);
    }
    QApplication app(argc, argv);
    TwoWritersTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_twowriters.moc"
