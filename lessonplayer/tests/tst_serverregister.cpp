// The register on a server the course folder's server.conf names: signing in and storing
// through the windows, the teacher's row, copying an existing reg.db there once, and a
// server that is not there.
#include "fixture.h"
#include "journalwindow.h"
#include "lessonstate.h"
#include "lessonwindow.h"
#include "registerstore.h"
#include "resultswindow.h"
#include "signinwindow.h"
#include "splashwindow.h"
#include "teachercommand.h"

#include "app/error.h"
#include "data/connection.h"
#include "data/dataset.h"
#include "data/dbwidgets.h"

#include "pgschema.h"

#include <QBuffer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {

namespace student = registerstore::field;

// A register as the set-up script makes it, in a schema of the test's own.
void makeServerRegister(testpg::Schema& schema)
{
    // Runs common.sql before register.sql, the same order as ServerFiles in the schema test. A
    // failed check returns from this helper only: Qt marks the test as failed, but the calling
    // slot goes on to its next line.
    for (const char* file : {"/platform/data/server/common.sql", "/lessonplayer/server/register.sql"}) {
        QFile sql(QStringLiteral(COURSEWARE_SOURCE_DIR) + QLatin1String(file));
        QVERIFY2(sql.open(QIODevice::ReadOnly), file);
        QVERIFY2(schema.run(QString::fromUtf8(sql.readAll())), qPrintable(schema.error()));
    }
}

// server.conf naming the schema's server, as a teacher writes it.
void writeServerConf(LessonFixture& fx, const QString& connectionString)
{
    // Turns a one-line connection string into the file's "key = value" lines: "host=/tmp/pg
    // port=5" becomes "host = /tmp/pg" and "port = 5". The options part is cut off first, because
    // its quoted value may hold spaces and would not survive the split on blanks.
    QByteArray text = "# the class register on the school's server\n";
    const QString options = QStringLiteral(" options='");
    const qsizetype at = connectionString.indexOf(options);
    // With no options in the string, at is -1 and left(-1) gives the whole string. Each value is
    // everything after the first "=", so a value with a "=" of its own stays whole.
    for (const QString& pair : connectionString.left(at).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        text += pair.section(QLatin1Char('='), 0, 0).toUtf8() + " = " +
                pair.section(QLatin1Char('='), 1).toUtf8() + "\n";
    // Takes all that follows the opening quote and drops one character, the closing quote. This
    // holds only while options is the last part of the connection string.
    if (at >= 0) text += "options = " + connectionString.mid(at + options.size()).chopped(1).toUtf8() + "\n";
    fx.writeText(QStringLiteral("server.conf"), text);
}

// Queries given here write field names such as Nom without quotes, while statements given to
// schema.run quote them, since PostgreSQL folds unquoted names to lower case.
QString storedOnServer(testpg::Schema& schema, const QString& sql)
{
    return testpg::storedText(schema, sql);
}

// Callers put server.conf in the folder first, because the run starts here and the messages and
// the register's location are checked right afterwards. Three frames are written, so a saved page
// of 3 exists.
void startAtSignIn(LessonFixture& fx)
{
    fx.writeFrames({LessonFixture::frame(1), LessonFixture::frame(2), LessonFixture::frame(3)});
    fx.start();
    fx.splashWindow().showActive();
    fx.splashWindow().finish();
}

} // namespace

// The class has no data members. Slots that need tables make a schema of their own, and each
// fixture lives only as long as its slot, so no slot relies on rows left by another.
class ServerRegisterTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void signInAndResultsGoToTheServer()
    {
        TESTPG_SCHEMA(schema);
        makeServerRegister(schema);
        LessonFixture fx;
        writeServerConf(fx, schema.connectionString());
        startAtSignIn(fx);
        QCOMPARE(fx.messages, QStringList());
        QVERIFY(!QFile::exists(fx.path("reg.db"))); // nothing of the register in the folder
        // The open register names the server as its place, not a file path.
        QCOMPARE(fx.studentRegister().location(), plat::describeServer(schema.connectionString()));

        // A new student, as on any PC of the class.
        fx.signInWindow().codeWordBox()->setText("sova");
        // Return looks the word up. The table is still empty, so the register goes into Insert for
        // a new row.
        QTest::keyClick(fx.signInWindow().codeWordBox(), Qt::Key_Return);
        QCOMPARE(fx.studentRegister().state(), plat::Dataset::State::Insert);
        QTest::keyClicks(fx.signInWindow().nameBox(), "Petrov Petr");
        QTest::mouseClick(fx.signInWindow().storeButton(), Qt::LeftButton);
        QCOMPARE(fx.messages, QStringList());
        QVERIFY(fx.lessonWindow().isVisible());
        // Even as the first row of an empty table the student gets 2: number 1 marks the teacher.
        QCOMPARE(storedOnServer(schema, "SELECT Nom FROM reg WHERE Fio = 'Petrov Petr'"),
                 QStringLiteral("2"));
        // The code word is stored as its hash under the server register's own key.
        const std::unique_ptr<plat::Connection> server = plat::connectToServer(schema.connectionString());
        // The expected hash is worked out over a second connection. It can match only if the key
        // is read from the database and not held in the running program alone.
        QCOMPARE(storedOnServer(schema, "SELECT Word FROM reg WHERE Fio = 'Petrov Petr'"),
                 registerstore::hashCodeWord(*server, QStringLiteral("sova")));
        // Counted after both the sign-in and the call above have used the key, so neither of them
        // added a second one.
        QCOMPARE(storedOnServer(schema, "SELECT count(*) FROM reg_key"), QStringLiteral("1"));

        // The lesson's results, stored through the results window's own store.
        fx.state().rightCount = 7;
        fx.state().wrongCount = 1;
        fx.state().currentPage = 3;
        // The register must still stand on the row that the state remembers as signed in before
        // results are stored through it.
        QCOMPARE(fx.studentRegister().rowId(), fx.state().signedInRow);
        QCOMPARE(storeResults(fx.studentRegister(), fx.state(), false), 1);
        // Seven right answers and one wrong one come out as a rating of 6.
        QCOMPARE(storedOnServer(schema, "SELECT Rejting FROM reg WHERE Fio = 'Petrov Petr'"),
                 QStringLiteral("6"));
        QCOMPARE(storedOnServer(schema, "SELECT Page FROM reg WHERE Fio = 'Petrov Petr'"),
                 QStringLiteral("3"));
    }

    void theOpenJournalShowsWhatOtherPCsStore()
    {
        TESTPG_SCHEMA(schema);
        makeServerRegister(schema);
        LessonFixture fx;
        writeServerConf(fx, schema.connectionString());
        startAtSignIn(fx);
        QCOMPARE(fx.messages, QStringList());
        fx.journalWindow().show();
        // Starting from no rows, the single record awaited below can come only from the other PC's
        // insert.
        QCOMPARE(fx.studentRegister().recordCount(), 0);
        // Another PC of the class registers a student and stores a lesson.
        QVERIFY(schema.run(
            QStringLiteral("INSERT INTO reg (\"Nom\", \"Fio\", \"Rejting\") VALUES (2, 'Зуева Ольга', 4)")));
        // The test never asks for a reload. QTRY_COMPARE keeps the event loop running, for up to
        // 20 seconds, until the open journal has picked up the row.
        QTRY_COMPARE_WITH_TIMEOUT(fx.studentRegister().recordCount(), 1, 20000);
        QCOMPARE(fx.studentRegister().asString(QString::fromLatin1(student::Name)),
                 QStringLiteral("Зуева Ольга"));
        // The number of rows stays at one here, so this shows that a changed field arrives too,
        // not just a new row. No WHERE is needed with a single row.
        QVERIFY(schema.run(QStringLiteral("UPDATE reg SET \"Rejting\" = 9")));
        QTRY_COMPARE_WITH_TIMEOUT(fx.studentRegister().asFloat(QString::fromLatin1(student::Rating)), 9.0,
                                  20000);
    }

    void aServerThatCannotBeUsedLetsTheLessonGoOn_data()
    {
        QTest::addColumn<bool>("down");
        QTest::addColumn<QString>("reason");
        QTest::newRow("server down") << true << QStringLiteral("сервер не отвечает");
        // The test server's settings turn this login away.
        QTest::newRow("login refused") << false << QStringLiteral("сервер не принял вход");
    }

    void aServerThatCannotBeUsedLetsTheLessonGoOn()
    {
        QFETCH(bool, down);
        QFETCH(QString, reason);
        // Only the refused login needs the test server; the "server down" row runs without one.
        if (!down) TESTPG_SKIP_WITHOUT_SERVER();
        LessonFixture fx;
        // A socket folder no server listens in, or the test server with a refused login.
        const QString host = down ? fx.folder() : testpg::testServer().section(QLatin1Char(' '), 0, 0).mid(5);
        // For the refused login, host is the first word of testServer() without its five
        // characters "host=", so "host=/tmp/pg port=5" gives "/tmp/pg"; that word has to come
        // first. The port must be the test server's, or the login would never get as far as being
        // refused, and the message expected below repeats it.
        fx.writeText(QStringLiteral("server.conf"),
                     QStringLiteral("host = %1\nport = 54329\ndbname = urok1\nuser = %2\n")
                         .arg(host, down ? QStringLiteral("klass") : QStringLiteral("courseware_refused"))
                         .toUtf8());
        startAtSignIn(fx);
        QCOMPARE(fx.messages.size(), 1);
        const QString message = fx.messages.first();
        // One message has to say where the connection was tried, why it failed and what that means
        // for the lesson.
        QVERIFY2(message.startsWith(
                     QStringLiteral("Не удалось подключиться к серверу %1:54329 (база urok1)").arg(host)) &&
                     message.contains(reason) &&
                     message.endsWith(QStringLiteral("Урок пройдёт без сохранения результатов.")),
                 qPrintable(message));
        QVERIFY(!QFile::exists(fx.path("reg.db"))); // no register made in its place
        // The one way on starts the lesson, with nothing to store.
        QVERIFY(fx.signInWindow().codeWordBox()->isHidden());
        QTest::mouseClick(fx.signInWindow().declineButton(), Qt::LeftButton);
        QVERIFY(fx.lessonWindow().isVisible());
        // The state starts with signedIn true, so false here was set during this run.
        QVERIFY(!fx.state().signedIn);
    }

    // The schema is left bare on purpose, without makeServerRegister, so the first call meets no
    // tables at all.
    void aDatabaseWithoutTheRegisterIsSaid()
    {
        TESTPG_SCHEMA(schema);
        const std::unique_ptr<plat::Connection> server = plat::connectToServer(schema.connectionString());
        QString message;
        try {
            // If nothing is thrown, message stays empty and the check below fails.
            registerstore::ensureOnServer(*server);
        } catch (const plat::Error& e) {
            message = e.message();
        }
        QVERIFY2(message.contains(QStringLiteral("нет таблицы reg")) &&
                     message.contains(server->location()) &&
                     message.contains(QStringLiteral("setup-server.sh")),
                 qPrintable(message));
        // A register of another shape: the missing field is named.
        QVERIFY(schema.run(
            QStringLiteral("CREATE TABLE reg (rowid bigint PRIMARY KEY, \"Nom\" bigint, \"Fio\" text);"
                           "CREATE TABLE reg_key (salt bytea, opslimit bigint, memlimit bigint)")));
        // Emptied so that a second call that throws nothing cannot leave the first error's text to
        // be printed.
        message.clear();
        try {
            registerstore::ensureOnServer(*server);
        } catch (const plat::Error& e) {
            message = e.message();
        }
        // Word, Rejting and Page are absent as well, so the expected text also fixes which missing
        // field is named first.
        QVERIFY2(message.contains(QStringLiteral("нет поля Gruppa")), qPrintable(message));
    }

    void copyingARegisterFileOnce()
    {
        TESTPG_SCHEMA(schema);
        makeServerRegister(schema);
        LessonFixture fx;
        // The rows stand out of number order, and some leave out Rejting or Gruppa, to show what
        // the copy makes of absent values.
        fx.writeRegister(
            {{{"Nom", 1}, {"Fio", "Учитель"}, {"Word", "Kafedra"}, {"Page", 1}},
             {{"Nom", 3}, {"Fio", "Яковлев Илья"}, {"Word", "sova"}, {"Page", 3}, {"Rejting", 12.5}},
             {{"Nom", 2}, {"Fio", "Андреева Анна"}, {"Word", "lisa"}, {"Gruppa", "7А"}}});
        QBuffer out;
        QBuffer err;
        out.open(QIODevice::WriteOnly);
        err.open(QIODevice::WriteOnly);
        QCOMPARE(teachercommand::copyRegister(schema.connectionString(), fx.path("reg.db"), out, err), 0);
        QVERIFY2(QString::fromUtf8(out.data()).contains(QStringLiteral("записей — 3")),
                 out.data().constData());
        // An absent Rejting arrives as 0, while an absent Gruppa stays null. In SQL a null makes
        // the whole joined text null and string_agg skips it, so without coalesce two of the three
        // rows would vanish from the result.
        QCOMPARE(storedOnServer(schema, "SELECT string_agg(Fio || ':' || Nom || ':' || Rejting || ':' || "
                                        "coalesce(Gruppa, '-'), ',' ORDER BY Nom) FROM reg"),
                 QStringLiteral("Учитель:1:0:-,Андреева Анна:2:0:7А,Яковлев Илья:3:12.5:-"));
        // The hashes came with their salt: the server's register knows the code words.
        const std::unique_ptr<plat::Connection> server = plat::connectToServer(schema.connectionString());
        QCOMPARE(storedOnServer(schema, "SELECT Word FROM reg WHERE Fio = 'Яковлев Илья'"),
                 registerstore::hashCodeWord(*server, QStringLiteral("sova")));
        QCOMPARE(storedOnServer(schema, "SELECT count(*) FROM reg_key"), QStringLiteral("1"));

        // Once: a second copy would double every student.
        out.buffer().clear();
        // What stops the second copy is that the server's register already has rows; the refusal
        // returns 1 and the count stays at 3.
        QCOMPARE(teachercommand::copyRegister(schema.connectionString(), fx.path("reg.db"), out, err), 1);
        QVERIFY2(QString::fromUtf8(err.data()).contains(QStringLiteral("уже не пуст (записей: 3)")),
                 err.data().constData());
        QCOMPARE(storedOnServer(schema, "SELECT count(*) FROM reg"), QStringLiteral("3"));
        // A password on the command line is refused before anything is sent.
        err.buffer().clear();
        QCOMPARE(teachercommand::copyRegister(schema.connectionString() + QStringLiteral(" password=secret"),
                                              fx.path("reg.db"), out, err),
                 1);
        // The refusal must not repeat the password in its error text.
        QVERIFY(!err.data().contains("secret"));
    }

    void theTeacherOnTheServer()
    {
        TESTPG_SCHEMA(schema);
        makeServerRegister(schema);
        LessonFixture fx;
        writeServerConf(fx, schema.connectionString());
        QBuffer in;
        // The name, then the code word twice. The data is set before open, since QBuffer ignores
        // setData once it is open.
        in.setData("Иванова Мария Петровна\nKafedra\nKafedra\n");
        in.open(QIODevice::ReadOnly);
        QBuffer out;
        QBuffer err;
        out.open(QIODevice::WriteOnly);
        err.open(QIODevice::WriteOnly);
        teachercommand::Console console{in, out, err, {}};
        // The path given is that of reg.db, yet the server.conf in the same folder sends the
        // teacher's row to the server and no file appears.
        QCOMPARE(teachercommand::makeTeacher(fx.path("reg.db"), console), 0);
        QVERIFY(!QFile::exists(fx.path("reg.db")));
        QCOMPARE(storedOnServer(schema, "SELECT Fio || ':' || Nom FROM reg"),
                 QStringLiteral("Иванова Мария Петровна:1"));
        QVERIFY2(QString::fromUtf8(out.data()).contains(plat::describeServer(schema.connectionString())),
                 out.data().constData());
    }
};

// QTEST_MAIN makes the QApplication that the windows need; the schema test, which has none, uses
// the guiless form.
QTEST_MAIN(ServerRegisterTest)
#include "tst_serverregister.moc"
