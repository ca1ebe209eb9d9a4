// Signing in: the code word finds the student's row or begins a new one; the code word
// can be changed; declining lets the student work without results; the title timer.
#include "fixture.h"

#include "lessonstate.h"
#include "lessonwindow.h"
#include "program.h"
#include "signinwindow.h"
#include "splashwindow.h"

#include "app/guard.h"
#include "app/messages.h"
#include "app/widgets.h"
#include "data/connection.h"
#include "data/dataset.h"
#include "data/dbwidgets.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <sqlite3.h>

class SignInTest : public QObject
{
    Q_OBJECT

private:
    static void startWithStudents(LessonFixture& fx)
    {
        fx.writeFrames({LessonFixture::frame(1), LessonFixture::frame(2), LessonFixture::frame(3)});
        fx.writeRegister(
            {{{"Nom", 1}, {"Fio", "Учитель"}, {"Word", "Kafedra"}, {"Page", 1}},
             {{"Nom", 3}, {"Fio", "Яковлев Илья"}, {"Word", "sova"}, {"Page", 3}, {"Rejting", 12.5}},
             {{"Nom", 2}, {"Fio", "Андреева Анна"}, {"Word", "sova"}, {"Page", 2}, {"Rejting", 4.0}},
             {{"Fio", "Борисов"}, {"Word", "nonom"}}});
        fx.start();
        fx.splashWindow().showActive();
        fx.splashWindow().finish();
    }
    static void typeCodeWord(LessonFixture& fx, const QString& word)
    {
        fx.signInWindow().codeWordBox()->setText(word);
        QTest::keyClick(fx.signInWindow().codeWordBox(), Qt::Key_Return);
    }

private Q_SLOTS:
    void splashOpensSignIn();
    void codeWordFindsRow_data();
    void codeWordFindsRow();
    void newStudentGetsNewRow();
    void newStudentsOfAClassAtOnceGetOwnNumbers();
    void emptyCodeWordDeclines();
    void declineKeepsRegisterAsItWas();
    void closingTheWindowEndsTheRun_data();
    void closingTheWindowEndsTheRun();
    void changeCodeWord_data();
    void changeCodeWord();
    void codeWordsAreNeverStoredInClear();
    void refusedStoreKeepsRegistration();
    void lockedRegisterLetsTheStudentLearn();
    void failingLookupKeepsTheWayOut();
    void oldRegisterIsHashedAndSaidOnce();
    void titleTimer_data();
    void titleTimer();
};

void SignInTest::splashOpensSignIn()
{
    LessonFixture fx;
    // Has to happen before the program starts and the splash ends; the missing sound is what
    // produces the single message checked at the end.
    QFile::remove(fx.path("wav/Logoff.wav"));
    startWithStudents(fx);
    // The splash's picture is built into the program, not drawn at start: it must be there.
    const auto* splashPicture = fx.splashWindow().findChild<plat::PictureBox*>(QStringLiteral("picture"));
    // QVERIFY returns from the test on failure, so a missing picture box is reported here and the
    // next line does not dereference null.
    QVERIFY(splashPicture);
    QCOMPARE(splashPicture->picture().size(), QSize(804, 567));
    QVERIFY(fx.signInWindow().isVisible());
    QVERIFY(!fx.splashWindow().isVisible());
    QCOMPARE(fx.signInWindow().height(), 90); // only the code-word group
    QVERIFY(!fx.signInWindow().codeWordGroup()->isHidden());
    QVERIFY(fx.signInWindow().studentGroup()->isHidden());
    QCOMPARE(fx.messages.size(), 1); // no wav\Logoff.wav in this folder: said once
    QVERIFY2(fx.messages.first().contains("Logoff.wav"), qPrintable(fx.messages.first()));
}

void SignInTest::codeWordFindsRow_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("fio");
    QTest::addColumn<bool>("teacher");
    QTest::addColumn<int>("firstFrame");
    QTest::newRow("teacher") << "Kafedra"
                             << "Учитель" << true << 1;
    // Two rows share the word: the first by name is taken.
    QTest::newRow("first of duplicates by name") << "sova"
                                                 << "Андреева Анна" << false << 2;
    QTest::newRow("blank Nom is no teacher") << "nonom"
                                             << "Борисов" << false << 1;
}

// Follows a known code word from the box to the lesson. The word first swaps the code-word group
// for the student group with the name filled in; storing then closes the sign-in and resumes the
// lesson.
void SignInTest::codeWordFindsRow()
{
    QFETCH(QString, word);
    QFETCH(QString, fio);
    QFETCH(bool, teacher);
    QFETCH(int, firstFrame);
    LessonFixture fx;
    startWithStudents(fx);
    typeCodeWord(fx, word);
    QVERIFY(!fx.signInWindow().studentGroup()->isHidden());
    QVERIFY(fx.signInWindow().codeWordGroup()->isHidden());
    // Edit means an existing row was found. Insert here would mean the word was taken for a new
    // student's.
    QCOMPARE(fx.studentRegister().state(), plat::Dataset::State::Edit);
    QCOMPARE(fx.signInWindow().nameBox()->text(), fio);
    QTest::mouseClick(fx.signInWindow().storeButton(), Qt::LeftButton);
    QVERIFY(fx.state().signedIn);
    QCOMPARE(fx.state().teacherMode, teacher);
    QVERIFY(!fx.signInWindow().isVisible());
    QVERIFY(fx.lessonWindow().isVisible());
    QCOMPARE(fx.frames().asInteger("N"), firstFrame); // resumed at the saved page
    // Still the four rows from the start: storing a found row updates it and adds none.
    QCOMPARE(fx.registerCount(), 4);
}

void SignInTest::newStudentGetsNewRow()
{
    LessonFixture fx;
    startWithStudents(fx);
    typeCodeWord(fx, "SOVA"); // differs from "sova" only in case: a new student
    QCOMPARE(fx.studentRegister().state(), plat::Dataset::State::Insert);
    QCOMPARE(fx.signInWindow().nameBox()->text(), QString());
    QTest::keyClicks(fx.signInWindow().nameBox(), "Petrov Petr");
    QTest::keyClick(fx.signInWindow().nameBox(), Qt::Key_Return);
    // On a platform that gives the window no focus, focusWidget() is null and the move to the
    // class box cannot be seen, so that case passes too. The next line sets the focus itself, so
    // the typing below does not depend on it.
    QVERIFY(fx.signInWindow().classBox()->hasFocus() || !QApplication::focusWidget());
    fx.signInWindow().classBox()->setFocus();
    QTest::keyClicks(fx.signInWindow().classBox(), "9A");
    QTest::mouseClick(fx.signInWindow().storeButton(), Qt::LeftButton);
    QCOMPARE(fx.messages, QStringList());
    const QVariantMap row = fx.registerRow("Petrov Petr");
    QCOMPARE(row.value("Gruppa").toString(), QString("9A"));
    // One above the largest number, never 1; rating, page and grade start at 0.
    QCOMPARE(row.value("Nom").toInt(), 4);
    QCOMPARE(row.value("Rejting").toDouble(), 0.0);
    QCOMPARE(row.value("Page").toInt(), 0);
    QCOMPARE(row.value("ocenka").toDouble(), 0.0);
    QVERIFY(!fx.state().teacherMode);
    // The new row's page is 0, which matches no frame; the lesson starts at frame 1.
    QCOMPARE(fx.frames().asInteger("N"), 1);
}

void SignInTest::newStudentsOfAClassAtOnceGetOwnNumbers()
{
    // Another PC of the class registers its new student between this one's reading of the
    // register and its store: both would be number 4.
    LessonFixture fx;
    startWithStudents(fx);
    typeCodeWord(fx, "novy");
    QTest::keyClicks(fx.signInWindow().nameBox(), "Novikov Nikita");
    sqlite3* other = nullptr;
    QCOMPARE(sqlite3_open(fx.path("reg.db").toUtf8().constData(), &other), SQLITE_OK);
    QCOMPARE(sqlite3_exec(other, "INSERT INTO reg (Nom, Fio) VALUES (4, 'Сосед Семён')", nullptr, nullptr,
                          nullptr),
             SQLITE_OK);
    sqlite3_close(other);
    QTest::mouseClick(fx.signInWindow().storeButton(), Qt::LeftButton);
    QCOMPARE(fx.messages, QStringList());
    QCOMPARE(fx.registerRow("Сосед Семён").value("Nom").toInt(), 4);
    QCOMPARE(fx.registerRow("Novikov Nikita").value("Nom").toInt(), 5);
    // The lesson goes on with the student's own row.
    QCOMPARE(fx.studentRegister().value("Fio").toString(), QString("Novikov Nikita"));
    QCOMPARE(fx.state().signedInRow, fx.studentRegister().rowId());
}

// Return in an empty box has the same outcome as the decline button: not signed in, no row added,
// and the lesson open.
void SignInTest::emptyCodeWordDeclines()
{
    LessonFixture fx;
    startWithStudents(fx);
    typeCodeWord(fx, "");
    QVERIFY(!fx.state().signedIn);
    QVERIFY(!fx.signInWindow().isVisible());
    QVERIFY(fx.lessonWindow().isVisible());
    QCOMPARE(fx.registerCount(), 4);
    // The resume still runs, from the register's first row by name (Андреева, page 2).
    QCOMPARE(fx.frames().asInteger("N"), 2);
}

void SignInTest::declineKeepsRegisterAsItWas()
{
    LessonFixture fx;
    startWithStudents(fx);
    QTest::mouseClick(fx.signInWindow().declineButton(), Qt::LeftButton);
    QVERIFY(!fx.state().signedIn);
    QVERIFY(fx.lessonWindow().isVisible());
    // Browse shows that no edit or insert is left pending, which a later store could otherwise
    // write to the register.
    QCOMPARE(fx.studentRegister().state(), plat::Dataset::State::Browse);
    QCOMPARE(fx.registerCount(), 4);
}

void SignInTest::closingTheWindowEndsTheRun_data()
{
    QTest::addColumn<QString>("codeWord"); // typed before the close; empty: none
    QTest::addColumn<QString>("name");     // typed into the name box after it
    QTest::addColumn<QString>("storedName");
    QTest::newRow("at the code word") << QString() << QString() << QString();
    QTest::newRow("new student, name typed") << "nova"
                                             << "Новиков Олег" << QString();
    QTest::newRow("known student, name changed") << "sova"
                                                 << "Другое имя"
                                                 << "Андреева Анна";
}

void SignInTest::closingTheWindowEndsTheRun()
{
    QFETCH(QString, codeWord);
    QFETCH(QString, name);
    QFETCH(QString, storedName);
    LessonFixture fx;
    startWithStudents(fx);
    if (!codeWord.isEmpty()) {
        typeCodeWord(fx, codeWord);
        fx.signInWindow().nameBox()->setText(name);
    }
    // As the window's frame closes it: without an end the program would run on unseen.
    QVERIFY(fx.signInWindow().close());
    QVERIFY(fx.ended);
    QVERIFY(!fx.lessonWindow().isVisible());
    // Nothing left pending for the register's close to store.
    QCOMPARE(fx.studentRegister().state(), plat::Dataset::State::Browse);
    QCOMPARE(fx.registerCount(), 4);
    if (!storedName.isEmpty()) QCOMPARE(fx.signInName(codeWord), storedName);
}

void SignInTest::changeCodeWord_data()
{
    QTest::addColumn<QString>("newWord");
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<bool>("mismatch");
    QTest::addColumn<QString>("wordAfter"); // the word that finds the row afterwards
    QTest::newRow("matching") << "filin"
                              << "filin" << false << "filin";
    // What the confirmation box holds at storing becomes the code word.
    QTest::newRow("mismatched") << "filin"
                                << "Filin" << true << "Filin";
    QTest::newRow("left empty keeps the old word") << ""
                                                   << "" << false << "sova";
}

// Needs two runs in one folder. The first changes the word and stores; the second signs in with
// the expected word, which proves that the change reached the file and was not just held in
// memory.
void SignInTest::changeCodeWord()
{
    QFETCH(QString, newWord);
    QFETCH(QString, confirmation);
    QFETCH(bool, mismatch);
    QFETCH(QString, wordAfter);
    {
        LessonFixture fx;
        startWithStudents(fx);
        fx.messages.clear();
        typeCodeWord(fx, "sova");
        QTest::mouseClick(fx.signInWindow().changeCodeWordCheck(), Qt::LeftButton);
        QVERIFY(!fx.signInWindow().newCodeWordGroup()->isHidden());
        const SignInWindow& signIn = fx.signInWindow();
        // bottom() is y + height - 1, so a group starting directly under the student group passes
        // and one overlapping it by two pixels or more fails.
        QVERIFY(signIn.newCodeWordGroup()->y() >= signIn.studentGroup()->geometry().bottom());
        QCOMPARE(fx.signInWindow().confirmBox()->text(), QString()); // nothing of the old word is shown
        fx.signInWindow().newCodeWordBox()->setText(newWord);
        QTest::keyClick(fx.signInWindow().newCodeWordBox(), Qt::Key_Return);
        fx.signInWindow().confirmBox()->setText(confirmation);
        QTest::keyClick(fx.signInWindow().confirmBox(), Qt::Key_Return);
        if (mismatch) {
            QCOMPARE(fx.messages, QStringList{"Кодовые слова не совпадают\nПопробуйте ввести еще раз"});
            // After a mismatch the group stays open for another try. The test makes none and
            // stores straight away, so the confirmation box still holds "Filin" at that moment.
            QVERIFY(!fx.signInWindow().newCodeWordGroup()->isHidden());
        } else {
            QVERIFY(fx.messages.isEmpty());
            // Two empty boxes count as matching: the group closes without a message, and storing
            // leaves the old word in force.
            QVERIFY(fx.signInWindow().newCodeWordGroup()->isHidden());
        }
        QTest::mouseClick(fx.signInWindow().storeButton(), Qt::LeftButton);
        QVERIFY(fx.state().signedIn);
        // A second run in the same folder: the word in force finds Андреева.
        fx.stop();
        // The fixture object is the same, so the folder and its register survive stop(); only the
        // program is begun again.
        fx.start();
        fx.splashWindow().finish();
        typeCodeWord(fx, wordAfter);
        QCOMPARE(fx.studentRegister().state(), plat::Dataset::State::Edit);
        QCOMPARE(fx.signInWindow().nameBox()->text(), QString("Андреева Анна"));
    }
}

// Searches the raw bytes of the database file, not the Word field, so a copy left anywhere in the
// file is found. One word was typed in this run, the other belongs to a row written before the
// program started.
void SignInTest::codeWordsAreNeverStoredInClear()
{
    LessonFixture fx;
    startWithStudents(fx);
    typeCodeWord(fx, "tajna-42");
    QTest::mouseClick(fx.signInWindow().storeButton(), Qt::LeftButton);
    QFile file(fx.path("reg.db"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(!bytes.contains("tajna-42"));
    QVERIFY(!bytes.contains("Kafedra"));
}

void SignInTest::refusedStoreKeepsRegistration()
{
    LessonFixture fx;
    startWithStudents(fx);
    typeCodeWord(fx, "sova");
    // The table refuses the row through a rule of its own (file permissions do not stop
    // root, who runs the tests in CI).
    fx.studentRegister().setValue("Fio", QVariant());
    sqlite3* db = fx.studentRegister().connection()->sqliteHandle();
    sqlite3_exec(db,
                 "CREATE TRIGGER no_blank_names BEFORE UPDATE ON reg WHEN NEW.Fio IS NULL "
                 "BEGIN SELECT RAISE(ABORT, 'пустое имя'); END",
                 nullptr, nullptr, nullptr);
    fx.messages.clear();
    QTest::mouseClick(fx.signInWindow().storeButton(), Qt::LeftButton);
    QCOMPARE(fx.messages.size(), 1);
    QVERIFY(fx.signInWindow().isVisible());
    QVERIFY(!fx.lessonWindow().isVisible());
    QCOMPARE(fx.studentRegister().state(), plat::Dataset::State::Edit);
    QVERIFY(fx.state().signedIn); // unchanged since creation
    QVERIFY(!fx.state().teacherMode);
}

void SignInTest::lockedRegisterLetsTheStudentLearn()
{
    // Another program holds the register for writing and never lets go: the new student
    // may go on to the lesson without a row instead of sitting in front of the sign-in.
    LessonFixture fx;
    startWithStudents(fx);
    typeCodeWord(fx, "novy");
    QTest::keyClicks(fx.signInWindow().nameBox(), "Novikov Nikita");
    sqlite3* other = nullptr;
    QCOMPARE(sqlite3_open(fx.path("reg.db").toUtf8().constData(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once without changing anything. The register can
    // still be read, so it is the storing that fails.
    QCOMPARE(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    fx.messages.clear();
    // Answers for the two questions to come, in the order they are asked: No for the first click
    // on store, Yes for the second.
    fx.answers = {QMessageBox::No, QMessageBox::Yes};
    QTest::mouseClick(fx.signInWindow().storeButton(), Qt::LeftButton); // «Нет»: stays to try again
    QCOMPARE(fx.messages.size(), 1);
    QVERIFY2(fx.messages.first().contains("Начать урок без сохранения"), qPrintable(fx.messages.first()));
    QVERIFY(fx.signInWindow().isVisible());
    QVERIFY(fx.state().signedIn);
    QTest::mouseClick(fx.signInWindow().storeButton(), Qt::LeftButton); // «Да»: on to the lesson
    QCOMPARE(fx.messages.size(), 2);
    QVERIFY(!fx.signInWindow().isVisible());
    QVERIFY(fx.lessonWindow().isVisible());
    QVERIFY(!fx.state().signedIn); // so the results window stores nothing
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // The count is unchanged, so neither attempt left a row for the new student behind.
    QCOMPARE(fx.registerCount(), 4);
}

void SignInTest::failingLookupKeepsTheWayOut()
{
    // The register cannot even be read when the code word is looked up: the message is
    // shown, and «Отказ от регистрации» is still on screen.
    LessonFixture fx;
    startWithStudents(fx);
    sqlite3* other = nullptr;
    QCOMPARE(sqlite3_open(fx.path("reg.db").toUtf8().constData(), &other), SQLITE_OK);
    // BEGIN EXCLUSIVE, outside WAL mode, shuts out readers as well, so the lookup itself fails and
    // not a later store.
    QCOMPARE(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    fx.messages.clear();
    typeCodeWord(fx, "sova");
    // The lock is given up before the decline button is clicked, so the lookup is the one step
    // that runs against a locked register.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    QCOMPARE(fx.messages.size(), 1);
    QVERIFY(!fx.signInWindow().codeWordGroup()->isHidden());
    QVERIFY(fx.signInWindow().declineButton()->isVisible());
    QVERIFY(fx.signInWindow().studentGroup()->isHidden());
    QTest::mouseClick(fx.signInWindow().declineButton(), Qt::LeftButton);
    QVERIFY(fx.lessonWindow().isVisible());
}

// A register with code words in clear is converted at start: one copy is kept beside it and one
// message names both files. The second start in the same folder proves that this happens once.
void SignInTest::oldRegisterIsHashedAndSaidOnce()
{
    LessonFixture fx;
    fx.writeFrames({LessonFixture::frame(1), LessonFixture::frame(2)});
    fx.writeClearRegister({{{"Nom", 1}, {"Fio", "Учитель"}, {"Word", "Kafedra"}},
                           {{"Nom", 2}, {"Fio", "Андреева Анна"}, {"Word", "sova"}, {"Page", 2}}});
    fx.start();
    // The pattern needs a hyphen after "reg", so reg.db itself is not counted among the copies.
    const QStringList copies = QDir(fx.folder()).entryList({"reg-*.db"}, QDir::Files);
    QCOMPARE(copies.size(), 1);
    QCOMPARE(fx.messages.size(), 1);
    QVERIFY2(fx.messages.first().contains(fx.path("reg.db")), qPrintable(fx.messages.first()));
    QVERIFY2(fx.messages.first().contains(fx.path(copies.first())), qPrintable(fx.messages.first()));
    QVERIFY(!QGuiApplication::overrideCursor()); // the busy cursor is gone again

    fx.splashWindow().showActive();
    fx.splashWindow().finish();
    typeCodeWord(fx, "sova"); // the old word, typed as always
    QCOMPARE(fx.studentRegister().state(), plat::Dataset::State::Edit);
    QCOMPARE(fx.signInWindow().nameBox()->text(), QString("Андреева Анна"));

    // The next start finds the register converted: no box, no second copy.
    fx.stop();
    fx.messages.clear();
    fx.start();
    QCOMPARE(fx.messages, QStringList());
    // Compares the names and not just the number, so a copy replaced by another under a new name
    // is noticed too.
    QCOMPARE(QDir(fx.folder()).entryList({"reg-*.db"}, QDir::Files), copies);
}

void SignInTest::titleTimer_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<int>("position");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<int>("positionAfter");
    const QString line = SignInWindow::CreditLine;
    QTest::newRow("1 January 2007") << QDate(2007, 1, 1) << 0 << QStringList{"Teskavor", "Teskavor"} << 0;
    QTest::newRow("2 January 2007 scrolls")
        << QDate(2007, 1, 2) << 0 << QStringList{line.left(20), line.left(20), line.mid(1, 20)} << 3;
    QTest::newRow("end of the line wraps")
        << QDate(2026, 12, 15) << 91 << QStringList{line.mid(90, 20), line.mid(91), line.left(20)} << 2;
}

void SignInTest::titleTimer()
{
    QFETCH(QDate, today);
    QFETCH(int, position);
    QFETCH(QStringList, titles);
    QFETCH(int, positionAfter);
    // The expected titles in titleTimer_data, above all those near position 91, are worked out for
    // this length. Changing the credit line means working them out again.
    QCOMPARE(SignInWindow::CreditLine.size(), 92);
    const QString& line = SignInWindow::CreditLine;
    QVERIFY(line.startsWith(QString(10, ' ')) && line.endsWith(QString(7, ' ')));
    LessonFixture fx;
    fx.writeFrames({LessonFixture::frame(1)});
    fx.start();
    // The running timer must be stopped, since a tick of its own between the calls below would
    // move the position and shift every later title.
    fx.signInWindow().titleTimer()->stop();
    fx.signInWindow().setToday([today] { return today; });
    fx.signInWindow().setTitlePosition(position);
    for (const QString& expected : titles) {
        fx.signInWindow().onTitleTick();
        QCOMPARE(plat::applicationTitle(), expected);
    }
    QCOMPARE(fx.signInWindow().titlePosition(), positionAfter);
}

QTEST_MAIN(SignInTest)
#include "tst_signin.moc"
