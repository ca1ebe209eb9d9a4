// A register from before hashing (code words in the clear, no key table): the first open
// keeps a dated owner-only copy, then hashes the words in one go, so the students sign in
// with their old words; a failure leaves the file as it was.
#include "fixture.h"

#include "registerstore.h"

#include "app/error.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

#include <sqlite3.h>
#include <sys/stat.h>

namespace {

// Sorted by name, so that two listings taken before and after a call can be compared directly; a
// stray copy or temporary file shows up as a difference.
QStringList folderEntries(const LessonFixture& fx)
{
    return QDir(fx.folder()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

// Three rows with clear words and different sets of fields. Tests that need a single student take
// the second.
const QList<QVariantMap> Class = {{{"Nom", 1}, {"Fio", "Учитель"}, {"Word", "Kafedra"}, {"Page", 4}},
                                  {{"Nom", 2}, {"Fio", "Яковлев Илья"}, {"Word", "sova"}, {"Rejting", 12.5}},
                                  {{"Nom", 3}, {"Fio", "Андреева Анна"}, {"Word", "lisa"}}};

} // namespace

// Each test writes a register with clear words, calls registerstore::ensure on it and compares the
// file and its folder with what they were before.
class OldRegisterTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void hashesClearWordsOnce_data();
    void hashesClearWordsOnce();
    void copyNeverOverwrites();
    void failureLeavesRegisterAsItWas_data();
    void failureLeavesRegisterAsItWas();
};

void OldRegisterTest::hashesClearWordsOnce_data()
{
    QTest::addColumn<QVariantList>("rows");
    QTest::addColumn<QVariantMap>("signIns"); // typed word -> the name it finds
    QTest::addColumn<QVariantMap>("keptWords"); // name -> Word left as it was (null for NULL)
    QTest::addColumn<int>("hashed");
    // The column holds a QVariantList, so each row is wrapped in a QVariant here and unwrapped
    // with toMap in the test.
    const auto list = [](const QList<QVariantMap>& rows) {
        QVariantList l;
        for (const QVariantMap& r : rows)
            l << r;
        return l;
    };
    QTest::newRow("several students")
        << list(Class) << QVariantMap{{"Kafedra", "Учитель"}, {"sova", "Яковлев Илья"}, {"lisa", "Андреева Анна"}}
        << QVariantMap{} << 3;
    // Shared words keep behaving as before: the first by name signs in.
    QTest::newRow("shared word")
        << list({{{"Fio", "Яковлев Илья"}, {"Word", "sova"}}, {{"Fio", "Андреева Анна"}, {"Word", "sova"}},
                 {{"Fio", "Борисов"}, {"Word", "Sova"}}})
        << QVariantMap{{"sova", "Андреева Анна"}, {"Sova", "Борисов"}} << QVariantMap{} << 3;
    // Only one of three words is hashed: an empty word and a NULL are left alone, and each must
    // stay what it was rather than turn into the other.
    QTest::newRow("empty and missing words")
        << list({{{"Fio", "Пустой"}, {"Word", ""}}, {{"Fio", "Без слова"}, {"Word", QVariant()}},
                 {{"Fio", "Лисицына"}, {"Word", "lisa"}}})
        << QVariantMap{{"lisa", "Лисицына"}} << QVariantMap{{"Пустой", ""}, {"Без слова", QVariant()}} << 1;
    // A value that is already a hash is not hashed again.
    QTest::newRow("already hashed value")
        << list({{{"Fio", "Хешев"}, {"Word", "argon2id:c29tZXRoaW5nIGVsc2U="}}, {{"Fio", "Медведев"}, {"Word", "medved"}}})
        << QVariantMap{{"medved", "Медведев"}} << QVariantMap{{"Хешев", "argon2id:c29tZXRoaW5nIGVsc2U="}} << 1;
}

// Checks one conversion from every side: the report, the copy, the sign-ins, the bytes on disk and
// the other fields. Then it runs ensure again to show that the second call changes nothing.
void OldRegisterTest::hashesClearWordsOnce()
{
    QFETCH(QVariantList, rows);
    QFETCH(QVariantMap, signIns);
    QFETCH(QVariantMap, keptWords);
    QFETCH(int, hashed);
    LessonFixture fx;
    QList<QVariantMap> written;
    for (const QVariant& r : rows)
        written << r.toMap();
    fx.writeClearRegister(written);
    const QString path = fx.path("reg.db");
    // Read before ensure rewrites the file; the copy is later compared with these bytes.
    const QByteArray original = fx.readBytes("reg.db");

    const registerstore::EnsureReport report = registerstore::ensure(path);

    QVERIFY(report.converted());
    QCOMPARE(report.hashedWords, hashed);
    const QFileInfo copy(report.backupPath);
    QCOMPARE(copy.absolutePath(), QFileInfo(path).absolutePath());
    // The first copy of a day has no number after the date; copyNeverOverwrites covers the
    // numbered names.
    QVERIFY2(QRegularExpression("^reg-\\d{4}-\\d{2}-\\d{2}\\.db$").match(copy.fileName()).hasMatch(),
             qPrintable(copy.fileName()));
    QCOMPARE(fx.readBytes(copy.filePath()), original);
    struct stat st{};
    QCOMPARE(::stat(QFile::encodeName(copy.filePath()).constData(), &st), 0);
    // The copy still holds the clear words, so its mode must be exactly owner read and write. The
    // mask 07777 also takes in the setuid, setgid and sticky bits.
    QCOMPARE(st.st_mode & 07777, mode_t(0600));

    // The typed word goes through the sign-in lookup, which shows that the stored hashes still
    // match. In the shared word row "sova" finds Андреева, the first by name, while "Sova" differs
    // in case and finds Борисов.
    for (auto it = signIns.begin(); it != signIns.end(); ++it)
        QCOMPARE(fx.signInName(it.key()), it.value().toString());
    // Compared as variants, because as strings NULL and an empty word would look alike.
    for (auto it = keptWords.begin(); it != keptWords.end(); ++it)
        QCOMPARE(fx.registerRow(it.key()).value("Word"), it.value());
    // The raw file is searched rather than the table, since SQLite can leave old values in freed
    // space where no query would show them.
    const QByteArray converted = fx.readBytes("reg.db");
    for (auto it = signIns.begin(); it != signIns.end(); ++it)
        QVERIFY2(!converted.contains(it.key().toUtf8()), qPrintable(it.key()));
    QCOMPARE(fx.registerCount(), rows.size());
    for (const QVariantMap& row : written) { // only the words change
        const QVariantMap stored = fx.registerRow(row.value("Fio").toString());
        for (auto it = row.begin(); it != row.end(); ++it) {
            // Values are compared as text, so a number may come back from the database in another
            // type than it was written in.
            if (it.key() != "Word")
                QCOMPARE(stored.value(it.key()).toString(), it.value().toString());
        }
    }

    // The next start finds a hashed register: no second copy, nothing rewritten.
    const QStringList entries = folderEntries(fx);
    // The listing was taken after the first call and already includes its copy. Comparing the
    // bytes as well catches a rewrite that would leave the same rows.
    const registerstore::EnsureReport again = registerstore::ensure(path);
    QVERIFY(!again.converted());
    QCOMPARE(again.hashedWords, 0);
    QCOMPARE(folderEntries(fx), entries);
    QCOMPARE(fx.readBytes("reg.db"), converted);
}

// Two names for today are already taken, the plain one and the one ending in -2, so the new copy
// must go to -3 and leave both files untouched.
void OldRegisterTest::copyNeverOverwrites()
{
    LessonFixture fx;
    fx.writeClearRegister({Class.at(1)});
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    const QString first = fx.path(QStringLiteral("reg-%1.db").arg(today));
    const QString second = fx.path(QStringLiteral("reg-%1-2.db").arg(today));
    // The earlier files are plain text, not registers: a name counts as taken whatever the file
    // holds.
    fx.writeText(QFileInfo(first).fileName(), "an earlier copy");
    fx.writeText(QFileInfo(second).fileName(), "another earlier copy");
    const QByteArray original = fx.readBytes("reg.db");

    const registerstore::EnsureReport report = registerstore::ensure(fx.path("reg.db"));

    QCOMPARE(QFileInfo(report.backupPath).fileName(), QStringLiteral("reg-%1-3.db").arg(today));
    QCOMPARE(fx.readBytes(report.backupPath), original);
    QCOMPARE(fx.readBytes(first), QByteArray("an earlier copy"));
    QCOMPARE(fx.readBytes(second), QByteArray("another earlier copy"));
}

// The two rows fail at different steps: one while the copy is being written, the other when the
// hashes are stored and a copy may already exist that has to be removed.
void OldRegisterTest::failureLeavesRegisterAsItWas_data()
{
    QTest::addColumn<bool>("noRoom");
    QTest::addColumn<QString>("refusal"); // SQL run on the old file first
    QTest::newRow("no room for the copy") << true << QString();
    // The trigger aborts any update of Word, while reading the table still works.
    QTest::newRow("the table refuses the hashes")
        << false
        << QStringLiteral("CREATE TRIGGER frozen BEFORE UPDATE OF Word ON reg BEGIN SELECT RAISE(ABORT, 'нельзя'); END");
}

void OldRegisterTest::failureLeavesRegisterAsItWas()
{
    QFETCH(bool, noRoom);
    QFETCH(QString, refusal);
    LessonFixture fx;
    fx.writeClearRegister(Class);
    const QString path = fx.path("reg.db");
    // The trigger is added before the bytes are read below, so it belongs to the state that must
    // survive. The connection is closed again so that it cannot get in the way of ensure.
    if (!refusal.isEmpty()) {
        sqlite3* db = nullptr;
        sqlite3_open(path.toUtf8().constData(), &db);
        QCOMPARE(sqlite3_exec(db, refusal.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    const QByteArray original = fx.readBytes("reg.db");
    const QStringList entries = folderEntries(fx);

    QString message;
    {
        // The optional lets the shortage apply to one row only and ends it with this block, before
        // the checks read the file and the folder.
        std::optional<NoRoomForFiles> full;
        if (noRoom)
            full.emplace();
        // If ensure does not throw, the message stays empty and the check for the path below
        // fails, so a missing error is caught too.
        try {
            registerstore::ensure(path);
        } catch (const plat::Error& e) {
            message = e.message();
        }
    }

    // The message must name the register by its full path, whichever step failed.
    QVERIFY2(message.contains(QFileInfo(path).absoluteFilePath()), qPrintable(message));
    QCOMPARE(fx.readBytes("reg.db"), original);
    QCOMPARE(folderEntries(fx), entries); // no copy of the clear words left behind
}

QTEST_MAIN(OldRegisterTest)
#include "tst_oldregister.moc"
