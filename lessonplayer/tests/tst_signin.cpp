// Signing in: the code word finds the student's row or begins a new one; the code word
// can be changed; declining lets the student work without results; the title timer.
#include "fixture.h"

#include "lessonstate.h"
#include "lessonwindow.h"
#include "program.h"
#include "registerwindow.h"
#include "splashwindow.h"

#include "app/guard.h"
#include "app/messages.h"
#include "app/widgets.h"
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
        fx.writeRegister({{{"Nom", 1}, {"Fio", "Учитель"}, {"Word", "Kafedra"}, {"Page", 1}},
                          {{"Nom", 3}, {"Fio", "Яковлев Илья"}, {"Word", "sova"}, {"Page", 3}, {"Rejting", 12.5}},
                          {{"Nom", 2}, {"Fio", "Андреева Анна"}, {"Word", "sova"}, {"Page", 2}, {"Rejting", 4.0}},
                          {{"Fio", "Борисов"}, {"Word", "nonom"}}});
        fx.start();
        zastavka->showActive();
        zastavka->Image1DblClick();
    }
    static void typeCodeWord(const QString& word)
    {
        regi->Edit2->setText(word);
        QTest::keyClick(regi->Edit2, Qt::Key_Return);
    }

private Q_SLOTS:
    void splashOpensSignIn();
    void codeWordFindsRow_data();
    void codeWordFindsRow();
    void newStudentGetsNewRow();
    void emptyCodeWordDeclines();
    void declineKeepsRegisterAsItWas();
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
    QFile::remove(fx.path("wav/Logoff.wav"));
    startWithStudents(fx);
    QVERIFY(regi->isVisible());
    QVERIFY(!zastavka->isVisible());
    QCOMPARE(regi->height(), 90); // only the code-word group
    QVERIFY(!regi->GroupBox3->isHidden());
    QVERIFY(regi->GroupBox2->isHidden());
    QCOMPARE(fx.messages.size(), 1); // no wav\Logoff.wav in this folder: said once
    QVERIFY2(fx.messages.first().contains("Logoff.wav"), qPrintable(fx.messages.first()));
}

void SignInTest::codeWordFindsRow_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("fio");
    QTest::addColumn<bool>("teacher");
    QTest::addColumn<int>("firstFrame");
    QTest::newRow("teacher") << "Kafedra" << "Учитель" << true << 1;
    // Two rows share the word: the first by name is taken.
    QTest::newRow("first of duplicates by name") << "sova" << "Андреева Анна" << false << 2;
    QTest::newRow("blank Nom is no teacher") << "nonom" << "Борисов" << false << 1;
}

void SignInTest::codeWordFindsRow()
{
    QFETCH(QString, word);
    QFETCH(QString, fio);
    QFETCH(bool, teacher);
    QFETCH(int, firstFrame);
    LessonFixture fx;
    startWithStudents(fx);
    typeCodeWord(word);
    QVERIFY(!regi->GroupBox2->isHidden());
    QVERIFY(regi->GroupBox3->isHidden());
    QCOMPARE(regi->Table1->state(), plat::Dataset::State::Edit);
    QCOMPARE(regi->DBEdit1->text(), fio);
    QTest::mouseClick(regi->Button1, Qt::LeftButton);
    QVERIFY(lesson.SignedIn);
    QCOMPARE(lesson.TeacherMode, teacher);
    QVERIFY(!regi->isVisible());
    QVERIFY(Form1->isVisible());
    QCOMPARE(Form1->Table1->asInteger("N"), firstFrame); // resumed at the saved page
    QCOMPARE(fx.registerCount(), 4);
}

void SignInTest::newStudentGetsNewRow()
{
    LessonFixture fx;
    startWithStudents(fx);
    typeCodeWord("SOVA"); // differs from "sova" only in case: a new student
    QCOMPARE(regi->Table1->state(), plat::Dataset::State::Insert);
    QCOMPARE(regi->DBEdit1->text(), QString());
    QTest::keyClicks(regi->DBEdit1, "Petrov Petr");
    QTest::keyClick(regi->DBEdit1, Qt::Key_Return);
    QVERIFY(regi->DBEdit2->hasFocus() || !QApplication::focusWidget());
    regi->DBEdit2->setFocus();
    QTest::keyClicks(regi->DBEdit2, "9A");
    QTest::mouseClick(regi->Button1, Qt::LeftButton);
    QCOMPARE(fx.messages, QStringList());
    const QVariantMap row = fx.registerRow("Petrov Petr");
    QCOMPARE(row.value("Gruppa").toString(), QString("9A"));
    // One above the largest number, never 1; rating, page and grade start at 0.
    QCOMPARE(row.value("Nom").toInt(), 4);
    QCOMPARE(row.value("Rejting").toDouble(), 0.0);
    QCOMPARE(row.value("Page").toInt(), 0);
    QCOMPARE(row.value("ocenka").toDouble(), 0.0);
    QVERIFY(!lesson.TeacherMode);
    QCOMPARE(Form1->Table1->asInteger("N"), 1);
}

void SignInTest::emptyCodeWordDeclines()
{
    LessonFixture fx;
    startWithStudents(fx);
    typeCodeWord("");
    QVERIFY(!lesson.SignedIn);
    QVERIFY(!regi->isVisible());
    QVERIFY(Form1->isVisible());
    QCOMPARE(fx.registerCount(), 4);
    // The resume still runs, from the register's first row by name (Андреева, page 2).
    QCOMPARE(Form1->Table1->asInteger("N"), 2);
}

void SignInTest::declineKeepsRegisterAsItWas()
{
    LessonFixture fx;
    startWithStudents(fx);
    QTest::mouseClick(regi->Button3, Qt::LeftButton);
    QVERIFY(!lesson.SignedIn);
    QVERIFY(Form1->isVisible());
    QCOMPARE(regi->Table1->state(), plat::Dataset::State::Browse);
    QCOMPARE(fx.registerCount(), 4);
}

void SignInTest::changeCodeWord_data()
{
    QTest::addColumn<QString>("newWord");
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<bool>("mismatch");
    QTest::addColumn<QString>("wordAfter"); // the word that finds the row afterwards
    QTest::newRow("matching") << "filin" << "filin" << false << "filin";
    // What the confirmation box holds at storing becomes the code word.
    QTest::newRow("mismatched") << "filin" << "Filin" << true << "Filin";
    QTest::newRow("left empty keeps the old word") << "" << "" << false << "sova";
}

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
        typeCodeWord("sova");
        QTest::mouseClick(regi->CheckBox2, Qt::LeftButton);
        QVERIFY(!regi->GroupBox1->isHidden());
        QVERIFY(regi->GroupBox1->y() >= regi->GroupBox2->geometry().bottom());
        QCOMPARE(regi->DBEdit4->text(), QString()); // nothing of the old word is shown
        regi->Edit4->setText(newWord);
        QTest::keyClick(regi->Edit4, Qt::Key_Return);
        regi->DBEdit4->setText(confirmation);
        QTest::keyClick(regi->DBEdit4, Qt::Key_Return);
        if (mismatch) {
            QCOMPARE(fx.messages, QStringList{"Кодовые слова не совпадают\nПопробуйте ввести еще раз"});
            QVERIFY(!regi->GroupBox1->isHidden());
        } else {
            QVERIFY(fx.messages.isEmpty());
            QVERIFY(regi->GroupBox1->isHidden());
        }
        QTest::mouseClick(regi->Button1, Qt::LeftButton);
        QVERIFY(lesson.SignedIn);
        // A second run in the same folder: the word in force finds Андреева.
        program::destroyWindows();
        program::createWindows();
        zastavka->Image1DblClick();
        typeCodeWord(wordAfter);
        QCOMPARE(regi->Table1->state(), plat::Dataset::State::Edit);
        QCOMPARE(regi->DBEdit1->text(), QString("Андреева Анна"));
    }
}

void SignInTest::codeWordsAreNeverStoredInClear()
{
    LessonFixture fx;
    startWithStudents(fx);
    typeCodeWord("tajna-42");
    QTest::mouseClick(regi->Button1, Qt::LeftButton);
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
    typeCodeWord("sova");
    // The table refuses the row through a rule of its own (file permissions do not stop
    // root, who runs the tests in CI).
    regi->Table1->setValue("Fio", QVariant());
    sqlite3* db = regi->Table1->connection();
    sqlite3_exec(db, "CREATE TRIGGER no_blank_names BEFORE UPDATE ON reg WHEN NEW.Fio IS NULL "
                     "BEGIN SELECT RAISE(ABORT, 'пустое имя'); END",
                 nullptr, nullptr, nullptr);
    fx.messages.clear();
    QTest::mouseClick(regi->Button1, Qt::LeftButton);
    QCOMPARE(fx.messages.size(), 1);
    QVERIFY(regi->isVisible());
    QVERIFY(!Form1->isVisible());
    QCOMPARE(regi->Table1->state(), plat::Dataset::State::Edit);
    QVERIFY(lesson.SignedIn); // unchanged since creation
    QVERIFY(!lesson.TeacherMode);
}

void SignInTest::lockedRegisterLetsTheStudentLearn()
{
    // Another program holds the register for writing and never lets go: the new student
    // may go on to the lesson without a row instead of sitting in front of the sign-in.
    LessonFixture fx;
    startWithStudents(fx);
    typeCodeWord("novy");
    QTest::keyClicks(regi->DBEdit1, "Novikov Nikita");
    sqlite3* other = nullptr;
    QCOMPARE(sqlite3_open(fx.path("reg.db").toUtf8().constData(), &other), SQLITE_OK);
    QCOMPARE(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    fx.messages.clear();
    fx.answers = {QMessageBox::No, QMessageBox::Yes};
    QTest::mouseClick(regi->Button1, Qt::LeftButton); // «Нет»: stays to try again
    QCOMPARE(fx.messages.size(), 1);
    QVERIFY2(fx.messages.first().contains("Начать урок без сохранения"), qPrintable(fx.messages.first()));
    QVERIFY(regi->isVisible());
    QVERIFY(lesson.SignedIn);
    QTest::mouseClick(regi->Button1, Qt::LeftButton); // «Да»: on to the lesson
    QCOMPARE(fx.messages.size(), 2);
    QVERIFY(!regi->isVisible());
    QVERIFY(Form1->isVisible());
    QVERIFY(!lesson.SignedIn); // so the results window stores nothing
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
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
    QCOMPARE(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    fx.messages.clear();
    typeCodeWord("sova");
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    QCOMPARE(fx.messages.size(), 1);
    QVERIFY(!regi->GroupBox3->isHidden());
    QVERIFY(regi->Button3->isVisible());
    QVERIFY(regi->GroupBox2->isHidden());
    QTest::mouseClick(regi->Button3, Qt::LeftButton);
    QVERIFY(Form1->isVisible());
}

void SignInTest::oldRegisterIsHashedAndSaidOnce()
{
    LessonFixture fx;
    fx.writeFrames({LessonFixture::frame(1), LessonFixture::frame(2)});
    fx.writeClearRegister({{{"Nom", 1}, {"Fio", "Учитель"}, {"Word", "Kafedra"}},
                           {{"Nom", 2}, {"Fio", "Андреева Анна"}, {"Word", "sova"}, {"Page", 2}}});
    fx.start();
    const QStringList copies = QDir(fx.folder()).entryList({"reg-*.db"}, QDir::Files);
    QCOMPARE(copies.size(), 1);
    QCOMPARE(fx.messages.size(), 1);
    QVERIFY2(fx.messages.first().contains(fx.path("reg.db")), qPrintable(fx.messages.first()));
    QVERIFY2(fx.messages.first().contains(fx.path(copies.first())), qPrintable(fx.messages.first()));
    QVERIFY(!QGuiApplication::overrideCursor()); // the busy cursor is gone again

    zastavka->showActive();
    zastavka->Image1DblClick();
    typeCodeWord("sova"); // the old word, typed as always
    QCOMPARE(regi->Table1->state(), plat::Dataset::State::Edit);
    QCOMPARE(regi->DBEdit1->text(), QString("Андреева Анна"));

    // The next start finds the register converted: no box, no second copy.
    program::destroyWindows();
    fx.messages.clear();
    program::createWindows();
    QCOMPARE(fx.messages, QStringList());
    QCOMPARE(QDir(fx.folder()).entryList({"reg-*.db"}, QDir::Files), copies);
}

void SignInTest::titleTimer_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<int>("position");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<int>("positionAfter");
    const QString line = Tregi::CreditLine;
    QTest::newRow("1 January 2007") << QDate(2007, 1, 1) << 0 << QStringList{"Teskavor", "Teskavor"} << 0;
    QTest::newRow("2 January 2007 scrolls") << QDate(2007, 1, 2) << 0
                                            << QStringList{line.left(20), line.left(20), line.mid(1, 20)} << 3;
    QTest::newRow("end of the line wraps") << QDate(2026, 12, 15) << 91
                                           << QStringList{line.mid(90, 20), line.mid(91), line.left(20)} << 2;
}

void SignInTest::titleTimer()
{
    QFETCH(QDate, today);
    QFETCH(int, position);
    QFETCH(QStringList, titles);
    QFETCH(int, positionAfter);
    QCOMPARE(Tregi::CreditLine.size(), 92);
    QVERIFY(Tregi::CreditLine.startsWith(QString(10, ' ')) && Tregi::CreditLine.endsWith(QString(7, ' ')));
    LessonFixture fx;
    fx.writeFrames({LessonFixture::frame(1)});
    fx.start();
    regi->Timer1->stop();
    regi->Today = [today] { return today; };
    regi->TitlePosition = position;
    for (const QString& expected : titles) {
        regi->Timer1Timer();
        QCOMPARE(plat::applicationTitle(), expected);
    }
    QCOMPARE(regi->TitlePosition, positionAfter);
}

QTEST_MAIN(SignInTest)
#include "tst_signin.moc"
