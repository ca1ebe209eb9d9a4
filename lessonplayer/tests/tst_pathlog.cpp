// The path log: each answer of a signed-in student stored in the register (reg_path), in
// a file or on a server (COURSEWARE_TEST_STORE=postgresql), a refused write said once with
// the lesson going on; old registers gaining the table; the journal showing a student's
// path and saving both tables as CSV for office suites in a Russian locale.
#include "fixture.h"

#include "csvtable.h"
#include "journalwindow.h"
#include "lessonstate.h"
#include "lessonwindow.h"
#include "registerstore.h"
#include "signinwindow.h"
#include "splashwindow.h"

#include "app/guard.h"
#include "app/savedialog.h"
#include "app/widgets.h"
#include "data/connection.h"
#include "data/dataset.h"
#include "data/dbwidgets.h"
#include "data/sqliteconnection.h"

#include "pgschema.h"

#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QtTest>

#include <sqlite3.h>
#include <sys/stat.h>

#include <memory>

namespace {

const bool OnServer = qEnvironmentVariable("COURSEWARE_TEST_STORE") == QLatin1String("postgresql");

// A frame with an input box and an answer list: every kind of answer can be given on it.
// Right answers lead to frame 2, wrong clicks and help stay on frame 1.
QVariantMap answerFrame()
{
    return LessonFixture::frame(1, {{"List1_x", 20},
                                    {"List1_y", 300},
                                    {"List1_w", 200},
                                    {"List1_h", 80},
                                    {"Memo2", "HEAD\r\nNIL\r\nузел; «лист»"},
                                    {"Edit_x", 240},
                                    {"Edit_y", 300},
                                    {"Edit_w", 200},
                                    {"Edit_h", 24},
                                    {"Zedit", "NIL"},
                                    {"N_werno", 2},
                                    {"N_Noy", 1}});
}

// The register the lesson stores into: a file in the course folder, or a schema of the
// test server as the set-up script makes it, named by the folder's server.conf.
class RegisterPlace
{
public:
    explicit RegisterPlace(LessonFixture& fx) : m_fx(fx)
    {
        if (!OnServer) return;
        m_schema = std::make_unique<testpg::Schema>();
        if (!m_schema->ok()) return;
        for (const char* file : {"/platform/data/server/common.sql", "/lessonplayer/server/register.sql"}) {
            QFile sql(QStringLiteral(COURSEWARE_SOURCE_DIR) + QLatin1String(file));
            if (!sql.open(QIODevice::ReadOnly) || !m_schema->run(QString::fromUtf8(sql.readAll()))) return;
        }
        const QString conn = m_schema->connectionString();
        QByteArray text;
        const QString options = QStringLiteral(" options='");
        const qsizetype at = conn.indexOf(options);
        for (const QString& pair : conn.left(at).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            text += pair.section(QLatin1Char('='), 0, 0).toUtf8() + " = " +
                    pair.section(QLatin1Char('='), 1).toUtf8() + "\n";
        if (at >= 0) text += "options = " + conn.mid(at + options.size()).chopped(1).toUtf8() + "\n";
        fx.writeText(QStringLiteral("server.conf"), text);
        m_ready = true;
    }
    bool ready() const { return !OnServer || m_ready; }
    // A connection of its own, as another program or PC has.
    std::unique_ptr<plat::Connection> connect() const
    {
        if (OnServer) return plat::connectToServer(m_schema->connectionString());
        sqlite3* db = nullptr;
        sqlite3_open(m_fx.path(QStringLiteral("reg.db")).toUtf8().constData(), &db);
        return std::make_unique<plat::SqliteConnection>(db, m_fx.path(QStringLiteral("reg.db")));
    }
    bool run(const QString& sql) const
    {
        const std::unique_ptr<plat::Connection> c = connect();
        return c->exec(sql);
    }
    // The rows of the path log, one text per row, fields joined by '|'.
    QStringList pathRows() const
    {
        const std::unique_ptr<plat::Connection> c = connect();
        plat::Query q = c->query(QStringLiteral(
            "SELECT student, frame, answer, correct, answered_at FROM reg_path ORDER BY rowid"));
        QStringList rows;
        while (q.ok() && q.next()) {
            QStringList f;
            for (int i = 0; i < 5; ++i)
                f << q.value(i).toString();
            rows << f.join(QLatin1Char('|'));
        }
        return rows;
    }

private:
    LessonFixture& m_fx;
    std::unique_ptr<testpg::Schema> m_schema;
    bool m_ready = false;
};

#define REGISTER_PLACE(name, fx)                                                                             \
    if (OnServer) TESTPG_SKIP_WITHOUT_SERVER();                                                              \
    RegisterPlace name(fx);                                                                                  \
    QVERIFY(name.ready())

// A new student signs in (the register starts empty on both stores) and the lesson shows.
void signInNewStudent(LessonFixture& fx, const QString& word, const QString& name)
{
    fx.start();
    fx.splashWindow().finish();
    fx.signInWindow().codeWordBox()->setText(word);
    QTest::keyClick(fx.signInWindow().codeWordBox(), Qt::Key_Return);
    QTest::keyClicks(fx.signInWindow().nameBox(), name);
    QTest::mouseClick(fx.signInWindow().storeButton(), Qt::LeftButton);
    QVERIFY(fx.lessonWindow().isVisible());
    QVERIFY(fx.state().signedInRow >= 0);
}

void chooseItem(LessonFixture& fx, const QString& text)
{
    const auto items = fx.lessonWindow().answerList()->findItems(text, Qt::MatchExactly);
    QVERIFY2(!items.isEmpty(), qPrintable(text));
    fx.lessonWindow().answerList()->setCurrentItem(items.first());
    QTest::keyClick(fx.lessonWindow().answerList(), Qt::Key_Return);
    QCoreApplication::processEvents();
}

void giveAnswer(LessonFixture& fx, const QString& kind, const QString& input)
{
    LessonWindow& lesson = fx.lessonWindow();
    if (kind == QLatin1String("typed")) {
        lesson.answerBox()->setText(input);
        QTest::keyClick(lesson.answerBox(), Qt::Key_Return);
    } else if (kind == QLatin1String("list")) {
        chooseItem(fx, input);
    } else if (kind == QLatin1String("click")) {
        const QStringList xy = input.split(QLatin1Char(','));
        plat::guarded([&] { lesson.answerWithClick(Qt::LeftButton, xy[0].toInt(), xy[1].toInt()); });
    } else {
        plat::guarded([&] { lesson.openHelp(); });
    }
}

const QRegularExpression
    IsoTime(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d([+-]\\d\\d:\\d\\d|Z)$"));

} // namespace

class PathLogTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void csvFields_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("field");
        QTest::newRow("plain") << "Зуева Ольга"
                               << "Зуева Ольга";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("comma needs nothing") << "3,5"
                                             << "3,5";
        QTest::newRow("separator") << "узел; лист"
                                   << "\"узел; лист\"";
        QTest::newRow("quote doubled") << "сказал \"да\""
                                       << "\"сказал \"\"да\"\"\"";
        QTest::newRow("line feed") << "две\nстроки"
                                   << "\"две\nстроки\"";
        QTest::newRow("carriage return") << "две\rстроки"
                                         << "\"две\rстроки\"";
        QTest::newRow("leading space kept") << " 5"
                                            << "\" 5\"";
        QTest::newRow("trailing space kept") << "5 "
                                             << "\"5 \"";
        QTest::newRow("apostrophe needs nothing") << "д'Артаньян"
                                                  << "д'Артаньян";
    }
    void csvFields()
    {
        QFETCH(QString, text);
        QFETCH(QString, field);
        QCOMPARE(csvtable::field(text), field);
    }

    void csvNumbers_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 12.0 << "12";
        QTest::newRow("decimal comma") << 12.5 << "12,5";
        QTest::newRow("negative") << -2.25 << "-2,25";
        QTest::newRow("no thousands separator") << 12345.0 << "12345";
    }
    void csvNumbers()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(csvtable::number(value), text);
    }

    // The byte-order mark once, ';' between fields, CR LF after every line, the quoting
    // above, UTF-8 throughout; and a file written whole, its folder's failure named.
    void csvDocument()
    {
        const QByteArray bytes = csvtable::document({{"N", "ФИО"}, {"2", "Иванов; Иван"}, {"3", "а\nб"}});
        QCOMPARE(bytes, QByteArray("\xEF\xBB\xBFN;\xD0\xA4\xD0\x98\xD0\x9E\r\n") +
                            QStringLiteral("2;\"Иванов; Иван\"\r\n3;\"а\nб\"\r\n").toUtf8());
        QTemporaryDir dir;
        const QString into = dir.filePath(QStringLiteral("нет/журнал.csv"));
        try {
            csvtable::write(into, {{"N"}});
            QFAIL("a file in a missing folder was written");
        } catch (const plat::Error& e) {
            QVERIFY2(e.message().contains(into), qPrintable(e.message()));
        }
    }

    // Every kind of answer leaves one row: the student's row key, the answered frame, what
    // was given, right or wrong, the local time with its offset.
    void answersAreLogged_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("logged");
        QTest::addColumn<int>("right");
        QTest::newRow("typed right") << "typed"
                                     << "nil"
                                     << "nil" << 1;
        QTest::newRow("typed wrong, kept as typed") << "typed"
                                                    << " узел; «лист» "
                                                    << " узел; «лист» " << 0;
        QTest::newRow("typed empty") << "typed"
                                     << ""
                                     << "" << 0;
        QTest::newRow("chosen right") << "list"
                                      << "NIL"
                                      << "NIL" << 1;
        QTest::newRow("chosen wrong") << "list"
                                      << "узел; «лист»"
                                      << "узел; «лист»" << 0;
        QTest::newRow("click inside") << "click"
                                      << "150,120"
                                      << "щелчок 150, 120" << 1;
        QTest::newRow("click outside") << "click"
                                       << "20,20"
                                       << "щелчок 20, 20" << 0;
        QTest::newRow("help") << "help"
                              << ""
                              << "помощь" << 0;
    }
    void answersAreLogged()
    {
        QFETCH(QString, kind);
        QFETCH(QString, input);
        QFETCH(QString, logged);
        QFETCH(int, right);
        LessonFixture fx;
        REGISTER_PLACE(place, fx);
        fx.writeFrames({answerFrame(), LessonFixture::frame(2)});
        signInNewStudent(fx, QStringLiteral("sova"), QStringLiteral("Petrov Petr"));
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        giveAnswer(fx, kind, input);
        QCOMPARE(fx.messages, QStringList());
        const QStringList rows = place.pathRows();
        QCOMPARE(rows.size(), 1);
        const QStringList f = rows.first().split(QLatin1Char('|'));
        QCOMPARE(f.size(), 5 + logged.count(QLatin1Char('|')));
        QCOMPARE(f[0].toLongLong(), fx.state().signedInRow);
        QCOMPARE(f[1], QStringLiteral("1"));
        QCOMPARE(f.mid(2, f.size() - 4).join(QLatin1Char('|')), logged);
        QCOMPARE(f[f.size() - 2].toInt(), right);
        const QString at = f.last();
        QVERIFY2(IsoTime.match(at).hasMatch(), qPrintable(at));
        const QDateTime when = QDateTime::fromString(at, Qt::ISODate);
        QVERIFY2(when >= before && when <= QDateTime::currentDateTime().addSecs(1), qPrintable(at));
    }

    // No sign-in, no row to belong to: nothing is logged and nothing is said.
    void withoutSignInNothingIsLogged()
    {
        LessonFixture fx;
        REGISTER_PLACE(place, fx);
        fx.writeFrames({answerFrame(), LessonFixture::frame(2)});
        fx.start();
        fx.splashWindow().finish();
        QTest::mouseClick(fx.signInWindow().declineButton(), Qt::LeftButton);
        QVERIFY(fx.lessonWindow().isVisible());
        giveAnswer(fx, QStringLiteral("typed"), QStringLiteral("nil"));
        QCOMPARE(fx.messages, QStringList());
        QCOMPARE(place.pathRows(), QStringList());
    }

    // A log that refuses (its table gone under the lesson) is said once, naming the table and
    // the frame, beside the verdict and in no box that would take the student's keys; the
    // lesson goes on judging and moving, and logs again once it can.
    void refusedWriteIsSaidOnce()
    {
        LessonFixture fx;
        REGISTER_PLACE(place, fx);
        fx.writeFrames({answerFrame(), LessonFixture::frame(2, {{"N_werno", 1}})});
        signInNewStudent(fx, QStringLiteral("sova"), QStringLiteral("Petrov Petr"));
        QVERIFY(place.run(QStringLiteral("ALTER TABLE reg_path RENAME TO reg_path_away")));
        giveAnswer(fx, QStringLiteral("typed"), QStringLiteral("nil"));
        QCOMPARE(fx.state().rightCount, 1);
        QCOMPARE(fx.frames().asInteger("N"), 2);
        QCOMPARE(fx.messages, QStringList());
        const QString said = fx.lessonWindow().answerMessage()->text();
        QVERIFY2(said.startsWith(QStringLiteral("Верно\nКадр 1: ")), qPrintable(said));
        QVERIFY2(said.contains(QStringLiteral("reg_path")) && said.contains(fx.studentRegister().location()),
                 qPrintable(said));
        QVERIFY(fx.lessonWindow().answerMessage()->isVisible());
        giveAnswer(fx, QStringLiteral("click"), QStringLiteral("150,150"));
        QCOMPARE(fx.state().rightCount, 2);
        QCOMPARE(fx.lessonWindow().answerMessage()->text(), QStringLiteral("Верно"));
        QVERIFY(place.run(QStringLiteral("ALTER TABLE reg_path_away RENAME TO reg_path")));
        giveAnswer(fx, QStringLiteral("typed"), QStringLiteral("nil"));
        QCOMPARE(place.pathRows().size(), 1);
        QCOMPARE(fx.messages, QStringList());
    }

    // The journal shows the chosen student's answers in the order given, and saves both
    // tables; a deleted student's answers go with the row.
    void journalShowsAndSavesPaths()
    {
        LessonFixture fx;
        REGISTER_PLACE(place, fx);
        fx.writeFrames({answerFrame(), LessonFixture::frame(2, {{"N_werno", 1}})});
        signInNewStudent(fx, QStringLiteral("sova"), QStringLiteral("Petrov; Petr"));
        giveAnswer(fx, QStringLiteral("typed"), QStringLiteral("x"));
        giveAnswer(fx, QStringLiteral("typed"), QStringLiteral("\"nil\""));
        giveAnswer(fx, QStringLiteral("click"), QStringLiteral("150,150"));
        QCOMPARE(fx.messages, QStringList());
        const qint64 student = fx.state().signedInRow;
        // Another student of the class, on another PC.
        QVERIFY(place.run(QStringLiteral(
            "INSERT INTO reg (\"Nom\", \"Fio\", \"Rejting\") VALUES (3, 'Андреева Анна', 2.5)")));
        {
            const std::unique_ptr<plat::Connection> other = place.connect();
            plat::Query q = other->query(QStringLiteral("SELECT rowid FROM reg WHERE \"Nom\" = 3"));
            QVERIFY(q.ok() && q.next());
            QVERIFY(registerstore::logAnswer(*other, q.int64(0), 1, QStringLiteral("HEAD"), false,
                                             QStringLiteral("2027-01-02T09:00:00+03:00")));
        }
        fx.studentRegister().refresh();
        QVERIFY(fx.studentRegister().moveToRowId(student));
        JournalWindow& journal = fx.journalWindow();
        journal.show();
        QTableWidget* grid = journal.pathGrid();
        QCOMPARE(grid->rowCount(), 3);
        QCOMPARE(grid->item(0, 2)->text(), QStringLiteral("x"));
        QCOMPARE(grid->item(0, 3)->text(), QStringLiteral("нет"));
        QCOMPARE(grid->item(1, 2)->text(), QStringLiteral("\"nil\""));
        QCOMPARE(grid->item(1, 3)->text(), QStringLiteral("да"));
        QCOMPARE(grid->item(2, 1)->text(), QStringLiteral("2"));
        QCOMPARE(grid->item(2, 2)->text(), QStringLiteral("щелчок 150, 150"));
        QVERIFY2(journal.pathHeading()->text().contains(QStringLiteral("Petrov; Petr")),
                 qPrintable(journal.pathHeading()->text()));
        // Another student chosen in the journal: their path.
        fx.studentRegister().first();
        QCOMPARE(fx.studentRegister().asString("Fio"), QStringLiteral("Petrov; Petr")); // Latin sorts first
        fx.studentRegister().next();
        QCOMPARE(grid->rowCount(), 1);
        QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("02.01.2027 09:00:00"));
        QCOMPARE(grid->item(0, 2)->text(), QStringLiteral("HEAD"));

        QTemporaryDir out;
        QStringList suggested;
        plat::setSaveDialogHook([&](const QString& path) {
            suggested << path;
            return out.filePath(QFileInfo(path).fileName());
        });
        const auto noHook = qScopeGuard([] { plat::setSaveDialogHook({}); });
        journal.saveJournalAction()->trigger();
        journal.savePathsAction()->trigger();
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        QCOMPARE(suggested.size(), 2);
        QCOMPARE(QFileInfo(suggested[0]).fileName(), QStringLiteral("журнал-%1.csv").arg(today));
        QCOMPARE(QFileInfo(suggested[1]).fileName(), QStringLiteral("пути-%1.csv").arg(today));
        QCOMPARE(fx.messages.size(), 2); // how many rows, and where
        QCOMPARE(fx.readBytes(out.filePath(QFileInfo(suggested[0]).fileName())),
                 QByteArray("\xEF\xBB\xBF") + QStringLiteral("N;ФИО;Группа;Рейтинг;Страница;Оценка\r\n"
                                                             "2;\"Petrov; Petr\";;0;0;0\r\n"
                                                             "3;Андреева Анна;;2,5;0;0\r\n")
                                                  .toUtf8());
        const QByteArray pathBytes = fx.readBytes(out.filePath(QFileInfo(suggested[1]).fileName()));
        QVERIFY(pathBytes.startsWith("\xEF\xBB\xBF"));
        const QString paths = QString::fromUtf8(pathBytes.mid(3));
        QStringList lines = paths.split(QStringLiteral("\r\n"));
        QCOMPARE(lines.takeLast(), QString());
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines[0], QStringLiteral("N;ФИО;Группа;Кадр;Ответ;Верно;Время"));
        QVERIFY2(lines[1].startsWith(QStringLiteral("2;\"Petrov; Petr\";;1;x;нет;")), qPrintable(lines[1]));
        QVERIFY2(lines[2].startsWith(QStringLiteral("2;\"Petrov; Petr\";;1;\"\"\"nil\"\"\";да;")),
                 qPrintable(lines[2]));
        QVERIFY2(lines[3].startsWith(QStringLiteral("2;\"Petrov; Petr\";;2;\"щелчок 150, 150\";да;")) ||
                     lines[3].startsWith(QStringLiteral("2;\"Petrov; Petr\";;2;щелчок 150, 150;да;")),
                 qPrintable(lines[3]));
        QCOMPARE(lines[4], QStringLiteral("3;Андреева Анна;;1;HEAD;нет;2027-01-02T09:00:00+03:00"));

        // The student's row deleted in the journal: their answers go with it.
        QVERIFY(fx.studentRegister().moveToRowId(student));
        fx.studentRegister().remove();
        QCOMPARE(place.pathRows().size(), 1);
    }

    // A register from before the path log gains the table at its first open, in the
    // register's own transaction, rows kept; one that cannot take it still opens, the
    // teacher is told once, and the lesson runs and stores results.
    void oldFileGainsTable_data()
    {
        QTest::addColumn<bool>("clearWords"); // from before hashing, too
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("full"); // no room on the disk for the table
        QTest::newRow("hashed register") << false << false << false;
        QTest::newRow("register from before hashing") << true << false << false;
        QTest::newRow("read-only register") << false << true << false;
        QTest::newRow("full disk") << false << false << true;
    }
    void oldFileGainsTable()
    {
        QFETCH(bool, clearWords);
        QFETCH(bool, readOnly);
        QFETCH(bool, full);
        if (OnServer) QSKIP("about registers in files");
        LessonFixture fx;
        fx.writeFrames({answerFrame(), LessonFixture::frame(2)});
        const QList<QVariantMap> rows{
            {{"Nom", 2}, {"Fio", "Зуева Ольга"}, {"Word", "olga"}, {"Rejting", 10.0}}};
        if (clearWords) {
            fx.writeClearRegister(rows);
        } else {
            fx.writeRegister(rows);
        }
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(fx.path("reg.db").toUtf8().constData(), &db), SQLITE_OK);
        sqlite3_exec(db, "DROP TRIGGER IF EXISTS reg_path_forget; DROP TABLE IF EXISTS reg_path;", nullptr,
                     nullptr, nullptr);
        sqlite3_close(db);
        if (readOnly) {
            // A read-only folder as well: root writes any file, not a journal beside it.
            QVERIFY(::chmod(QFile::encodeName(fx.path("reg.db")).constData(), 0444) == 0);
            if (::getuid() == 0) QSKIP("root writes read-only files");
        }
        {
            std::unique_ptr<NoRoomForFiles> noRoom;
            if (full) noRoom = std::make_unique<NoRoomForFiles>();
            fx.start();
            fx.splashWindow().finish();
        }
        const bool refused = readOnly || full;
        const QString table = fx.registerRow(QStringLiteral("Зуева Ольга")).value("Fio").toString();
        QCOMPARE(table, QStringLiteral("Зуева Ольга"));
        sqlite3_open_v2(fx.path("reg.db").toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db,
                           "SELECT count(*) FROM sqlite_master WHERE name IN ('reg_path', 'reg_path_forget')",
                           -1, &st, nullptr);
        sqlite3_step(st);
        const int made = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        sqlite3_close(db);
        QCOMPARE(made, refused ? 0 : 2);
        const QStringList told = fx.messages.filter(QStringLiteral("reg_path"));
        QCOMPARE(told.size(), refused ? 1 : 0);
        if (refused) QVERIFY2(told.first().contains(fx.path("reg.db")), qPrintable(told.first()));
        // The student signs in with the old word and answers.
        fx.signInWindow().codeWordBox()->setText(QStringLiteral("olga"));
        QTest::keyClick(fx.signInWindow().codeWordBox(), Qt::Key_Return);
        QTest::mouseClick(fx.signInWindow().storeButton(), Qt::LeftButton);
        if (readOnly) return; // storing the sign-in is refused: tst_results covers that way
        QVERIFY(fx.lessonWindow().isVisible());
        giveAnswer(fx, QStringLiteral("typed"), QStringLiteral("nil"));
        if (full) {
            // Room again, but no table until the next start: the answer is not logged, which
            // the lesson says beside the verdict, as any refused write.
            QCOMPARE(fx.messages.filter(QStringLiteral("reg_path")).size(), 1);
            QVERIFY(fx.lessonWindow().answerMessage()->text().contains(QStringLiteral("reg_path")));
            return;
        }
        QCOMPARE(fx.messages.filter(QStringLiteral("reg_path")), QStringList());
        sqlite3_open_v2(fx.path("reg.db").toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_prepare_v2(db, "SELECT answer FROM reg_path", -1, &st, nullptr);
        QCOMPARE(sqlite3_step(st), SQLITE_ROW);
        QCOMPARE(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))),
                 QStringLiteral("nil"));
        sqlite3_finalize(st);
        sqlite3_close(db);
    }

    // A register file moved to the server takes its students' paths along, each under the
    // number the server gives the student; an answer whose student is gone stays behind.
    void copyToServerTakesThePaths()
    {
        if (!OnServer) QSKIP("about registers on a server");
        LessonFixture fx;
        REGISTER_PLACE(place, fx);
        fx.writeRegister({{{"Nom", 2}, {"Fio", "Зуева Ольга"}, {"Word", "olga"}},
                          {{"Nom", 3}, {"Fio", "Волков Олег"}, {"Word", "oleg"}}});
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(fx.path("reg.db").toUtf8().constData(), &db), SQLITE_OK);
        QCOMPARE(
            sqlite3_exec(
                db,
                "INSERT INTO reg_path VALUES ((SELECT rowid FROM reg WHERE Nom = 3), 4, 'узел; «лист»', 1, "
                "'2027-01-02T10:00:00+03:00');"
                "INSERT INTO reg_path VALUES ((SELECT rowid FROM reg WHERE Nom = 2), 1, 'x', 0, "
                "'2027-01-02T10:01:00+03:00');"
                "INSERT INTO reg_path VALUES (99, 1, 'nobody', 0, '2027-01-02T10:02:00+03:00');",
                nullptr, nullptr, nullptr),
            SQLITE_OK);
        sqlite3_close(db);
        // The server numbers its rows apart from the file's.
        QVERIFY(place.run(QStringLiteral("SELECT setval(pg_get_serial_sequence('reg', 'rowid'), 500)")));
        const std::unique_ptr<plat::Connection> server = place.connect();
        QCOMPARE(registerstore::copyToServer(fx.path("reg.db"), *server), 2);
        plat::Query q = server->query(
            QStringLiteral("SELECT r.\"Fio\", p.frame, p.answer, p.correct, p.answered_at FROM reg_path p "
                           "JOIN reg r ON r.rowid = p.student ORDER BY p.rowid"));
        QStringList copied;
        while (q.ok() && q.next())
            copied << QStringLiteral("%1|%2|%3|%4|%5")
                          .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                               q.value(3).toString(), q.value(4).toString());
        QCOMPARE(copied, (QStringList{"Волков Олег|4|узел; «лист»|1|2027-01-02T10:00:00+03:00",
                                      "Зуева Ольга|1|x|0|2027-01-02T10:01:00+03:00"}));
    }

    // A server database set up before the path log: the register works, the teacher is
    // told which server and which script adds the table, and running the set-up SQL again
    // adds it with the rows kept.
    void serverWithoutTableNamesServerAndScript()
    {
        if (!OnServer) QSKIP("about registers on a server");
        LessonFixture fx;
        REGISTER_PLACE(place, fx);
        QVERIFY(place.run(QStringLiteral("DROP TABLE reg_path")));
        QVERIFY(place.run(QStringLiteral("INSERT INTO reg (\"Nom\", \"Fio\") VALUES (2, 'Зуева Ольга')")));
        fx.writeFrames({answerFrame(), LessonFixture::frame(2)});
        fx.start();
        fx.splashWindow().finish();
        QCOMPARE(fx.messages.size(), 1);
        const QString told = fx.messages.first();
        QVERIFY2(told.contains(QStringLiteral("reg_path")) &&
                     told.contains(QStringLiteral("setup-server.sh")) &&
                     told.contains(fx.studentRegister().location()),
                 qPrintable(told));
        QVERIFY(fx.studentRegister().isOpen());
        QCOMPARE(fx.studentRegister().recordCount(), 1);
        fx.stop();
        QFile sql(QStringLiteral(COURSEWARE_SOURCE_DIR "/lessonplayer/server/register.sql"));
        QVERIFY(sql.open(QIODevice::ReadOnly));
        QVERIFY(place.run(QString::fromUtf8(sql.readAll())));
        fx.messages.clear();
        fx.start();
        fx.splashWindow().finish();
        QCOMPARE(fx.messages, QStringList());
        QCOMPARE(fx.studentRegister().recordCount(), 1);
    }
};

QTEST_MAIN(PathLogTest)
#include "tst_pathlog.moc"
