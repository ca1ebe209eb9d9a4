// The end of a run: rating and grade shown and stored through each way out, the journal,
// and the frame editor working on the lesson's own current frame.
#include "fixture.h"

#include "frameeditorwindow.h"
#include "journalwindow.h"
#include "lessonstate.h"
#include "lessonwindow.h"
#include "signinwindow.h"
#include "resultswindow.h"
#include "splashwindow.h"

#include "app/guard.h"
#include "app/widgets.h"
#include "data/connection.h"
#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "data/dbgrid.h"
#include "data/dbwidgets.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <sqlite3.h>

#include <chrono>
#include <thread>

// Takes a lesson to its end and checks what the student register holds afterwards. Except for the
// plain grade arithmetic, a test builds its own LessonFixture with frames and a register on disk,
// passes the splash and sign-in windows, sets the answer counts in the shared state and opens the
// results window. Leaving that window triggers the store, so register rows are compared only after
// it. Messages collect in fx.messages, and the reply to a question has to be in fx.answers before
// the window is closed. The two editor tests share the sign-in but work on the frame table instead
// of the results.
class ResultsTest : public QObject
{
    Q_OBJECT

private:
    // Signs in with a code word (or declines with an empty one) and shows the lesson.
    static void signIn(LessonFixture& fx, const QString& word, const QList<QVariantMap>& extraRows = {})
    {
        // Frame 7 sits in row 2 of the table, which editorMovesTheLesson relies on when it picks
        // that row.
        fx.writeFrames({LessonFixture::frame(1), LessonFixture::frame(2), LessonFixture::frame(7)});
        // The starting values behind the expected results: Зуева has rating 10 and grade 3, so
        // both adding and averaging show, while Волков has blanks, so a write to the wrong row
        // shows.
        QList<QVariantMap> rows{{{"Nom", 1}, {"Fio", "Учитель"}, {"Word", "teach"}, {"Page", 2}},
                                {{"Nom", 2}, {"Fio", "Зуева Ольга"}, {"Word", "olga"}, {"Page", 2},
                                 {"Rejting", 10.0}, {"ocenka", 3.0}},
                                {{"Nom", 3}, {"Fio", "Волков Олег"}, {"Word", "oleg"}, {"Page", 1},
                                 {"Rejting", QVariant()}, {"ocenka", QVariant()}}};
        rows += extraRows;
        fx.writeRegister(rows);
        fx.start();
        fx.splashWindow().finish();
        fx.signInWindow().codeWordBox()->setText(word);
        QTest::keyClick(fx.signInWindow().codeWordBox(), Qt::Key_Return);
        // With an empty word the Return key alone leads on to the lesson; a known word needs the
        // store button as well.
        if (!word.isEmpty())
            QTest::mouseClick(fx.signInWindow().storeButton(), Qt::LeftButton);
        QVERIFY(fx.lessonWindow().isVisible());
    }
    static void finishLesson(LessonFixture& fx, int right, int wrong, int page)
    {
        // The counters and the page are set directly instead of playing the frames, so a test can
        // choose any mix of answers. They must be in place before finishLesson, which shows the
        // results worked out from them.
        fx.state().rightCount = right;
        fx.state().wrongCount = wrong;
        fx.state().currentPage = page;
        fx.lessonWindow().finishLesson();
        QVERIFY(fx.resultsWindow().isVisible());
    }

private Q_SLOTS:
    void gradeArithmetic_data();
    void gradeArithmetic();
    void waysOut_data();
    void waysOut();
    void withoutSignInNothingIsStored();
    void teacherStoresPageOneAndOpensJournal();
    void resultsGoToTheSignedInRow();
    void deletedRowGetsNothing();
    void refusedStoreKeepsWindowOpen();
    void refusedStoreLetsTheStudentLeave();
    void unreadableRegisterRunsLessonWithoutResults();
    void anotherCopyFinishingAtOnce();
    void editorResizeRule();
    void editorMovesTheLesson();
};

// The grade is five times the share of right answers, averaged with the previous grade unless that
// is 0, and rounded to two places.
void ResultsTest::gradeArithmetic_data()
{
    QTest::addColumn<double>("previous");
    QTest::addColumn<int>("right");
    QTest::addColumn<int>("wrong");
    QTest::addColumn<double>("stored");
    QTest::newRow("first grade, all right") << 0.0 << 6 << 0 << 5.0;
    // All right gives 5, and (3 + 5) / 2 = 4. In the row above, the previous 0 counts as no grade
    // yet; averaging it in would give 2.5.
    QTest::newRow("averaged with 3") << 3.0 << 6 << 0 << 4.0;
    // 5 * 1 / 8 = 0.625, a value binary holds exactly, so this is a true tie: it goes to 0.62 and
    // not to 0.63.
    QTest::newRow("half goes to even") << 0.0 << 1 << 7 << 0.62;
    QTest::newRow("6 right 1 wrong first") << 0.0 << 6 << 1 << 4.29;
}

void ResultsTest::gradeArithmetic()
{
    QFETCH(double, previous);
    QFETCH(int, right);
    QFETCH(int, wrong);
    QFETCH(double, stored);
    QCOMPARE(grades::stored(previous, right, wrong), stored);
}

// The grade is shown unrounded and for this run alone, but stored rounded and averaged with the 3
// already there.
void ResultsTest::waysOut_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<int>("right");
    QTest::addColumn<int>("wrong");
    QTest::addColumn<QString>("gradeShown");
    QTest::addColumn<double>("gradeStored");
    // Зуева: rating 10, grade 3 stored.
    QTest::newRow("close, 6 answers") << "close" << 6 << 1 << "4,28571428571429" << 3.64;
    // 5 * 5 / 6 = 4.1666..., and (3 + 4.1666...) / 2 = 3.5833..., stored as 3.58.
    QTest::newRow("panel, 6 answers") << "panel" << 5 << 1 << "4,16666666666667" << 3.58;
    // The answers are those of the first row, so the grade still appears on screen; only the
    // stored one stays at 3.
    QTest::newRow("keyboard-only way stores no grade") << "keyboard" << 6 << 1 << "4,28571428571429" << 3.0;
    // Five right and none wrong make five answers in total, one fewer than the six of the row
    // above, so the old grade 3 is kept.
    QTest::newRow("five answers give no grade") << "close" << 5 << 0 << ResultsWindow::NoGradeText << 3.0;
}

void ResultsTest::waysOut()
{
    QFETCH(QString, way);
    QFETCH(int, right);
    QFETCH(int, wrong);
    QFETCH(QString, gradeShown);
    QFETCH(double, gradeStored);
    // The expected grades are written with a decimal comma, so the default locale must be Russian
    // before the windows format any number.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    LessonFixture fx;
    signIn(fx, "olga");
    finishLesson(fx, right, wrong, 7);
    // The 10 is Зуева's stored rating; 6 right and 1 wrong make it 15.
    const double rating = 10 + right - wrong;
    QCOMPARE(fx.resultsWindow().ratingBox()->text(), QLocale().toString(rating, 'g', 15));
    QCOMPARE(fx.resultsWindow().gradeBox()->text(), gradeShown);
    QCOMPARE(fx.resultsWindow().nameBox()->text(), QString("Зуева Ольга"));
    QVERIFY(fx.resultsWindow().journalButton()->isHidden());
    // The panel is clicked 5 pixels in from its right edge, the position being worked out from its
    // current width.
    if (way == "close")
        fx.resultsWindow().close();
    else if (way == "panel")
        QTest::mouseClick(fx.resultsWindow().panel(), Qt::LeftButton, {},
                          QPoint(fx.resultsWindow().panel()->width() - 5, 12));
    else
        // reached only by the keyboard
        QTest::keyClick(fx.resultsWindow().leaveWithoutGradeButton(), Qt::Key_Space);
    QVERIFY(fx.ended);
    QCOMPARE(fx.messages, QStringList());
    // Page and rating are stored by all three ways out; only the grade depends on the way and on
    // the number of answers.
    const QVariantMap row = fx.registerRow("Зуева Ольга");
    QCOMPARE(row.value("Page").toInt(), 7);
    QCOMPARE(row.value("Rejting").toDouble(), rating); // exactly what was shown
    QCOMPARE(row.value("ocenka").toDouble(), gradeStored);
    // The default locale belongs to the whole process, so it is set to C for the tests that
    // follow.
    QLocale::setDefault(QLocale::c());
}

// Without a sign-in the results window still shows a name from the register, but that row must not
// receive the results.
void ResultsTest::withoutSignInNothingIsStored()
{
    LessonFixture fx;
    signIn(fx, "");
    finishLesson(fx, 6, 0, 2);
    // The register's first row by name is shown: Волков (blank rating reads 0).
    QCOMPARE(fx.resultsWindow().nameBox()->text(), QString("Волков Олег"));
    QCOMPARE(fx.resultsWindow().ratingBox()->text(), QString("6"));
    fx.resultsWindow().close();
    QVERIFY(fx.ended);
    // The lesson ended on page 2 with rating 6, so a blank rating and page 1 prove that the row on
    // display was left alone.
    QCOMPARE(fx.registerRow("Волков Олег").value("Rejting"), QVariant());
    QCOMPARE(fx.registerRow("Волков Олег").value("Page").toInt(), 1);
}

// A teacher's run stores page 1 whatever page it ended on. The row starts with page 2 and the
// lesson ends on 7, so a 1 can only come from the store.
void ResultsTest::teacherStoresPageOneAndOpensJournal()
{
    LessonFixture fx;
    signIn(fx, "teach");
    QVERIFY(fx.state().teacherMode);
    finishLesson(fx, 1, 0, 7);
    QVERIFY(!fx.resultsWindow().journalButton()->isHidden());
    QTest::mouseClick(fx.resultsWindow().journalButton(), Qt::LeftButton);
    QVERIFY(fx.journalWindow().isVisible());
    QVERIFY(fx.resultsWindow().isVisible());
    // The journal shows every row by name and never the code word.
    const plat::DatasetModel* model = fx.journalWindow().grid()->datasetModel();
    QCOMPARE(model->rowCount(), 3);
    QCOMPARE(model->headerData(5, Qt::Horizontal).toString(), QString("Шифр"));
    // The edit role is checked too, because a cell editor takes its text from there and would
    // otherwise reveal the code word.
    for (int r = 0; r < model->rowCount(); ++r) {
        QCOMPARE(model->data(model->index(r, 5)).toString(), QString("******"));
        QCOMPARE(model->data(model->index(r, 5), Qt::EditRole).toString(), QString("******"));
    }
    QCOMPARE(model->data(model->index(0, 1)).toString(), QString("Волков Олег"));
    QVERIFY(!(model->flags(model->index(0, 3)) & Qt::ItemIsEditable)); // rating is read-only
    fx.resultsWindow().close();
    QCOMPARE(fx.registerRow("Учитель").value("Page").toInt(), 1);
}

// The row to store to is the one signed in with, not the one the register's cursor happens to be
// on when the window closes.
void ResultsTest::resultsGoToTheSignedInRow()
{
    LessonFixture fx;
    signIn(fx, "olga");
    finishLesson(fx, 2, 0, 7);
    // The teacher's journal moved the shared cursor to another student meanwhile.
    fx.studentRegister().locate("Fio", QString("Волков Олег"));
    fx.resultsWindow().close();
    // 10 + 2 right - 0 wrong = 12.
    QCOMPARE(fx.registerRow("Зуева Ольга").value("Rejting").toDouble(), 12.0);
    QCOMPARE(fx.registerRow("Волков Олег").value("Rejting"), QVariant());
}

// When the signed-in row is gone, the student is told once and the run still ends.
void ResultsTest::deletedRowGetsNothing()
{
    LessonFixture fx;
    signIn(fx, "olga");
    finishLesson(fx, 2, 0, 7);
    fx.studentRegister().remove(); // the journal deleted Зуева's row
    fx.resultsWindow().close();
    QVERIFY(fx.ended);
    QCOMPARE(fx.messages.size(), 1);
    QVERIFY(fx.messages.first().contains("не сохранены"));
    // Two rows left and Волков's rating still blank: the deleted row was not created again, and
    // its results did not land on a neighbour.
    QCOMPARE(fx.registerCount(), 2);
    QCOMPARE(fx.registerRow("Волков Олег").value("Rejting"), QVariant());
}

// A refused store asks whether to leave without saving. Answering No keeps the window and its
// results, so that leaving can be tried again.
void ResultsTest::refusedStoreKeepsWindowOpen()
{
    LessonFixture fx;
    signIn(fx, "olga");
    finishLesson(fx, 2, 0, 7);
    // The trigger aborts every update of reg, while reading still works. Its own text must reach
    // the student inside the message, which is checked below.
    sqlite3_exec(fx.studentRegister().connection()->sqliteHandle(),
                 "CREATE TRIGGER frozen BEFORE UPDATE ON reg BEGIN SELECT RAISE(ABORT, 'журнал закрыт'); END",
                 nullptr, nullptr, nullptr);
    fx.answers = {QMessageBox::No};
    fx.resultsWindow().close();
    QVERIFY(!fx.ended);
    QVERIFY(fx.resultsWindow().isVisible());
    QCOMPARE(fx.messages.size(), 1);
    QVERIFY2(fx.messages.first().contains("журнал закрыт"), qPrintable(fx.messages.first()));
    QVERIFY2(fx.messages.first().contains("Выйти без сохранения?"), qPrintable(fx.messages.first()));
    QCOMPARE(fx.registerRow("Зуева Ольга").value("Rejting").toDouble(), 10.0);
    // Once the table accepts it again, leaving stores the same results once.
    sqlite3_exec(fx.studentRegister().connection()->sqliteHandle(), "DROP TRIGGER frozen", nullptr, nullptr, nullptr);
    fx.resultsWindow().close();
    QVERIFY(fx.ended);
    // 12 and not 14: the refused attempt left nothing behind that the second one would add to.
    QCOMPARE(fx.registerRow("Зуева Ольга").value("Rejting").toDouble(), 12.0);
}

// The same question answered with Yes: the run ends and the register keeps its old values.
void ResultsTest::refusedStoreLetsTheStudentLeave()
{
    // A register locked by another program for good: the student is not kept here.
    LessonFixture fx;
    signIn(fx, "olga");
    finishLesson(fx, 6, 1, 7);
    sqlite3* other = nullptr;
    QCOMPARE(sqlite3_open(fx.path("reg.db").toUtf8().constData(), &other), SQLITE_OK);
    // The second connection holds its lock until after the window is closed, so waiting cannot
    // help the store here, unlike in anotherCopyFinishingAtOnce.
    QCOMPARE(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    fx.answers = {QMessageBox::Yes};
    fx.resultsWindow().close();
    QVERIFY(fx.ended);
    QCOMPARE(fx.messages.size(), 1);
    QVERIFY2(fx.messages.first().contains("Выйти без сохранения?"), qPrintable(fx.messages.first()));
    // The lock has to go before the row is read back, since an exclusive lock can keep readers out
    // as well.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // Rating, grade and page are all as they were, so no part of the results was stored.
    const QVariantMap row = fx.registerRow("Зуева Ольга");
    QCOMPARE(row.value("Rejting").toDouble(), 10.0);
    QCOMPARE(row.value("ocenka").toDouble(), 3.0);
    QCOMPARE(row.value("Page").toInt(), 2);
}

// A register that is not a database is reported once at the start, and the lesson can then be
// played to its end without a sign-in.
void ResultsTest::unreadableRegisterRunsLessonWithoutResults()
{
    LessonFixture fx;
    fx.writeFrames({LessonFixture::frame(1), LessonFixture::frame(2)});
    fx.writeText("reg.db", "это не журнал, а текст");
    fx.start();
    // One message, naming the file and saying what follows.
    QCOMPARE(fx.messages.size(), 1);
    QVERIFY2(fx.messages.first().contains(fx.path("reg.db")), qPrintable(fx.messages.first()));
    QVERIFY2(fx.messages.first().contains("без сохранения результатов"), qPrintable(fx.messages.first()));
    fx.splashWindow().finish();
    QVERIFY(fx.signInWindow().isVisible());
    // The way on is the one button there is; no code word is asked for.
    QVERIFY(fx.signInWindow().codeWordBox()->isHidden());
    QCOMPARE(fx.signInWindow().declineButton()->text(), QString("Начать урок"));
    QTest::keyClick(fx.signInWindow().declineButton(), Qt::Key_Return);
    QVERIFY(fx.lessonWindow().isVisible());
    QVERIFY(!fx.state().signedIn);
    finishLesson(fx, 4, 1, 2);
    // 4 right - 1 wrong = 3, with no earlier rating to add to.
    QCOMPARE(fx.resultsWindow().ratingBox()->text(), QString("3")); // this lesson's rating alone
    fx.resultsWindow().close();
    QVERIFY(fx.ended);
    // Still the one message from the start: closing the results does not complain a second time.
    QCOMPARE(fx.messages.size(), 1);
}

// A lock held only for a moment is waited out: the store succeeds with no message, and both
// students' results survive.
void ResultsTest::anotherCopyFinishingAtOnce()
{
    LessonFixture fx;
    signIn(fx, "olga");
    finishLesson(fx, 2, 0, 7);
    // Another copy of the program is storing its own student's results right now.
    sqlite3* other = nullptr;
    QCOMPARE(sqlite3_open(fx.path("reg.db").toUtf8().constData(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once, and the update stays uncommitted until the
    // thread below commits it.
    QCOMPARE(sqlite3_exec(other, "BEGIN IMMEDIATE; UPDATE reg SET Rejting = 5 WHERE Nom = 3", nullptr, nullptr,
                          nullptr),
             SQLITE_OK);
    // The commit comes from another thread because close() occupies this one while it waits for
    // the lock.
    std::thread finisher([other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    });
    fx.resultsWindow().close();
    // The thread must be done with the connection before it is closed.
    finisher.join();
    sqlite3_close(other);
    QCOMPARE(fx.messages, QStringList());
    QVERIFY(fx.ended);
    QCOMPARE(fx.registerRow("Зуева Ольга").value("Rejting").toDouble(), 12.0);
    QCOMPARE(fx.registerRow("Волков Олег").value("Rejting").toDouble(), 5.0);
}

// The sizes of the editor's two grids follow from the outer size of the window.
void ResultsTest::editorResizeRule()
{
    LessonFixture fx;
    signIn(fx, "teach");
    fx.frameEditorWindow().showActive();
    // The window's outer size, frame included, is 300 by 200.
    const QSize frame = fx.frameEditorWindow().frameGeometry().size() - fx.frameEditorWindow().size();
    // resize() takes the size without the window frame, so the frame's share is subtracted to
    // reach 300 by 200 outside.
    fx.frameEditorWindow().resize(QSize(300, 200) - frame);
    QCOMPARE(fx.frameEditorWindow().frameGeometry().size(), QSize(300, 200));
    QCOMPARE(fx.frameEditorWindow().frameGrid()->size(), QSize(200, 130));
    QCOMPARE(fx.frameEditorWindow().numberGrid()->height(), 110);
    QCOMPARE(fx.frameEditorWindow().frameGrid()->datasetModel()->columnCount(), 50);
    QCOMPARE(fx.frameEditorWindow().numberGrid()->pos(), QPoint(0, 24));
    QCOMPARE(fx.frameEditorWindow().frameGrid()->pos(), QPoint(72, 24));
}

// The editor and the lesson share one frame table: a row picked in the editor becomes the lesson's
// current frame, and an edit still pending is shown and stored when the lesson window is
// activated.
void ResultsTest::editorMovesTheLesson()
{
    LessonFixture fx;
    fx.writePicture("jpg/other.jpg", QSize(500, 300));
    signIn(fx, "teach");
    QTest::mouseClick(fx.lessonWindow().editorButton(), Qt::LeftButton);
    QVERIFY(fx.frameEditorWindow().isVisible());
    QCOMPARE(fx.frameEditorWindow().x(), 50);
    // The teacher picks frame 7 in the editor's list and changes its picture...
    plat::DBGrid* numbers = fx.frameEditorWindow().numberGrid();
    numbers->setCurrentIndex(numbers->model()->index(2, 0));
    QCOMPARE(fx.frames().asInteger("N"), 7);
    fx.frames().setValue("Image1", QString("other.jpg"));
    // ...then clicks the lesson window, which presents that frame at once.
    fx.lessonWindow().showActive();
    QCOMPARE(fx.messages, QStringList());
    // The box takes the size of other.jpg, which shows that the new picture was loaded.
    QCOMPARE(fx.lessonWindow().pictureBox()->size(), QSize(500, 300));
    QVERIFY(fx.lessonWindow().statusLine()->text().startsWith("Страница N 7 "));
    QCOMPARE(fx.frames().state(), plat::Dataset::State::Browse); // stored by the refresh
}

// The class is declared in a source file, so the code moc generates for Q_OBJECT has to be
// included here, after the class.
QTEST_MAIN(ResultsTest)
#include "tst_results.moc"
