// The demo register as the generator writes it: its content, and a second run that leaves
// the pharmacist's register alone.
#include "demoregister.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

namespace {

// Runs a query and returns the first column of its first row. Integers come back as qint64 and
// text as QString; a failed query, no row, NULL or another type gives an invalid QVariant.
QVariant scalar(const QString& path, const QString& sql)
{
    sqlite3* db = nullptr;
    // Opened read-only, so a check can neither change the register nor create one that is missing.
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    QVariant result;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
        if (sqlite3_column_type(stmt, 0) == SQLITE_INTEGER)
            result = qint64(sqlite3_column_int64(stmt, 0));
        else if (sqlite3_column_type(stmt, 0) == SQLITE_TEXT)
            result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    }
    // The column text belongs to the statement and is gone after this call; fromUtf8 has already
    // copied it.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return result;
}

// Runs the real program, named by the MEDSTOCK_DEMO macro, and waits up to 60 seconds. The output
// holds standard output followed by standard error.
int runGenerator(const QStringList& args, QString* output = nullptr)
{
    QProcess p;
    p.start(QStringLiteral(MEDSTOCK_DEMO), args);
    p.waitForFinished(60000);
    if (output) *output = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    return p.exitCode();
}

} // namespace

// Qt Test runs each private slot as a separate test. The tests that start the program use a fresh
// temporary folder each, so they do not depend on their order.
class DemoTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The target folder does not exist yet, so this also covers its creation. In the date check,
    // SQLite's date() returns NULL for text it cannot read, and IS NOT, unlike <>, counts NULL
    // against a value as a difference. The ISO strings are then compared as plain text.
    void registerContent()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("apteka"));
        QCOMPARE(runGenerator({folder}), 0);
        const QString path = folder + QStringLiteral("/vuviza.mdb");

        QCOMPARE(scalar(path, "SELECT count(*) FROM gruppa").toInt(), demoregister::groupNames().size());
        QVERIFY(demoregister::groupNames().size() >= 38);
        QCOMPARE(scalar(path, "SELECT count(*) FROM proizvoditel").toInt(), 60);
        // length() counts characters, not bytes, so Cyrillic names are not counted double.
        QVERIFY(scalar(path, "SELECT count(*) FROM proizvoditel WHERE length(proizvoditel) > 20").toInt() >=
                10);
        QCOMPARE(scalar(path, "SELECT count(*) FROM lekarstva").toInt(), 2000);
        // Every medicine has both names, a group and a maker that exist, and dates in
        // order, stored as ISO dates.
        QCOMPARE(scalar(path,
                        "SELECT count(*) FROM lekarstva l WHERE nazvanie IS NULL OR latinskoenazvanie IS NULL"
                        " OR NOT EXISTS (SELECT 1 FROM gruppa g WHERE g.id = l.gruppa)"
                        " OR NOT EXISTS (SELECT 1 FROM proizvoditel p WHERE p.id = l.proizvoditel)"
                        " OR date(dataizg) IS NOT dataizg OR date(srokgodnosti) IS NOT srokgodnosti"
                        " OR srokgodnosti <= dataizg")
                     .toInt(),
                 0);
        // Guards against a generator stuck on a few names; repeats among the 2000 are expected.
        QVERIFY(scalar(path, "SELECT count(DISTINCT nazvanie) FROM lekarstva").toInt() > 200);
        // Russian names in Cyrillic, Latin names in Latin letters.
        QVERIFY(scalar(path, "SELECT nazvanie FROM lekarstva WHERE id = 1")
                    .toString()
                    .contains(QRegularExpression(QStringLiteral("^[А-ЯЁ]"))));
        // The Russian pattern above lists Ё separately because it lies outside the range А-Я in
        // Unicode; the Latin one needs no such addition.
        QVERIFY(scalar(path, "SELECT latinskoenazvanie FROM lekarstva WHERE id = 1")
                    .toString()
                    .contains(QRegularExpression(QStringLiteral("^[A-Z][a-z]"))));
        QVERIFY(!QFile::exists(path + QStringLiteral(".part")));
    }

    void secondRunKeepsThePharmacistsRegister()
    {
        QTemporaryDir dir;
        QCOMPARE(runGenerator({dir.path()}), 0);
        const QString path = dir.filePath(QStringLiteral("vuviza.mdb"));
        sqlite3* db = nullptr;
        sqlite3_open(path.toUtf8().constData(), &db);
        // Ids start at 1, so this removes ten rows. A second run that rebuilt the register would
        // bring the count back to 2000 instead of leaving 1990.
        sqlite3_exec(db, "DELETE FROM lekarstva WHERE id <= 10", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        QCOMPARE(runGenerator({dir.path()}), 0);
        QCOMPARE(scalar(path, "SELECT count(*) FROM lekarstva").toInt(), 1990);
    }

    void refusals()
    {
        QTemporaryDir dir;
        QString output;
        QCOMPARE(runGenerator({}, &output), 2);
        QVERIFY(output.contains(QStringLiteral("Использование")));
        // A file in the register's place that is no register is reported, not replaced.
        QFile other(dir.filePath(QStringLiteral("vuviza.mdb")));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("not a database at all, but somebody's text");
        // Closing flushes the text to disk before the generator looks at the file.
        other.close();
        QCOMPARE(runGenerator({dir.path()}, &output), 1);
        QVERIFY2(output.contains(dir.filePath(QStringLiteral("vuviza.mdb"))), qPrintable(output));
        // The text written above is 42 bytes long, so an unchanged size shows the file was not
        // replaced.
        QCOMPARE(QFile(dir.filePath(QStringLiteral("vuviza.mdb"))).size(), qint64(42));
    }

    // Calls the generator directly, without a file. The date is drawn after substance, dose, form
    // and maker, so equal dates over 50 rounds show that both generators stay in step.
    void sameSeriesSameMedicines()
    {
        demoregister::MedicineMaker a(7);
        demoregister::MedicineMaker b(7);
        for (int i = 0; i < 50; ++i) {
            const auto x = a.next();
            const auto y = b.next();
            QCOMPARE(x.nazvanie, y.nazvanie);
            QCOMPARE(x.dataizg, y.dataizg);
            // Keeps both composed names within 100 characters. Valerian coated tablets, among the
            // longest, come to 89 in Russian.
            QVERIFY(x.nazvanie.size() <= 100 && x.latinskoenazvanie.size() <= 100);
        }
    }
};

// Supplies a main() with a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(DemoTest)
#include "tst_demo.moc"
