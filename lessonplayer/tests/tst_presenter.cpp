// The lesson window's presentation of a frame: resume, window mode, pictures, boxes, list,
// sounds, status line, outside program, and what a faulty frame does.
#include "fixture.h"

#include "lessonstate.h"
#include "lessonwindow.h"
#include "signinwindow.h"
#include "resultswindow.h"

#include "app/guard.h"
#include "app/widgets.h"
#include "data/dataset.h"
#include "data/dbwidgets.h"
#include "media/mediaplayer.h"
#include "web/webview.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

// Drives the lesson window frame by frame and checks what the student would see and what the
// shared state keeps. Each test builds its own LessonFixture, writes the frame table, register and
// media files it needs, and only then calls start(). From there it moves the cursor of fx.frames()
// with locate() and calls present(), so the cursor is the input of a presentation as well as one
// of its results. Problems are collected in fx.messages, and an empty list there means a quiet
// run. The _data slots feed rows to the slot of the same name.
class PresenterTest : public QObject
{
    Q_OBJECT

private:
    // Presentation runs under the same kind of guard as an event of the program, so a faulty frame
    // ends up as an entry in fx.messages and the test carries on after the call.
    static void present(LessonFixture& fx)
    {
        plat::guarded([&] { fx.lessonWindow().presentCurrentFrame(); });
    }
    // Reads the cursor, not the screen: it tells which frame the presenter left current after a
    // resume or a jump.
    static int currentN(LessonFixture& fx) { return int(fx.frames().asInteger("N")); }

private Q_SLOTS:
    void resumesAtSavedPage_data();
    void resumesAtSavedPage();
    void resumeNeedsTheRegister();
    void missingRegisterIsCreated();
    void answerListOrNote();
    void windowModeAndStatusLine_data();
    void windowModeAndStatusLine();
    void windowedAfterFullScreen_data();
    void windowedAfterFullScreen();
    void mainPictureAndMarkers();
    void endOfLessonFrame();
    void streakJumpsToRemedialFrame();
    void sounds();
    void outsideProgram_data();
    void outsideProgram();
    void blankFieldStopsAtItsStep_data();
    void blankFieldStopsAtItsStep();
    void pictureThatCannotBeShown_data();
    void pictureThatCannotBeShown();
    void frameTableProblems_data();
    void frameTableProblems();
    void textBoxesEditableOnlyForTeacher();
    void secondPictureGlides_data();
    void secondPictureGlides();
};

void PresenterTest::resumesAtSavedPage_data()
{
    // QVariant rather than int, so that a row can also stand for a blank field.
    QTest::addColumn<QVariant>("page");
    QTest::addColumn<int>("expectedN");
    QTest::newRow("saved page found") << QVariant(3) << 3;
    // 42 matches none of the frames 1 to 3, so the failed search must leave the cursor on the
    // first frame.
    QTest::newRow("page names no frame") << QVariant(42) << 1;
    QTest::newRow("new row with blank page") << QVariant() << 1;
}

void PresenterTest::resumesAtSavedPage()
{
    QFETCH(QVariant, page);
    QFETCH(int, expectedN);
    LessonFixture fx;
    fx.writeFrames({LessonFixture::frame(1), LessonFixture::frame(2), LessonFixture::frame(3)});
    // The register's current row is the first by name, whatever the order of insertion.
    fx.writeRegister({{{"Nom", 2}, {"Fio", "Яковлев"}, {"Page", 2}},
                      {{"Nom", 3}, {"Fio", "Андреев"}, {"Page", page}}});
    fx.start();
    QVERIFY(fx.state().resumePending);
    // Яковлев's saved page 2 is not an expected value in any row, so reading the wrong register
    // row would show up as frame 2.
    present(fx);
    QCOMPARE(fx.messages, QStringList());
    QCOMPARE(currentN(fx), expectedN);
    QVERIFY(!fx.state().resumePending);
    // Later presentations show whatever is current.
    fx.frames().locate("N", 2);
    // With page 3 saved, a resume that was still pending would pull the cursor from 2 back to 3.
    present(fx);
    QCOMPARE(currentN(fx), 2);
}

void PresenterTest::resumeNeedsTheRegister()
{
    // A register that cannot be read is reported by the sign-in window; no resume is
    // pending and the lesson starts at its first frame.
    LessonFixture fx;
    // Numbering starts at 5, so "first frame" is tested as the first row of the table and not as N
    // = 1.
    fx.writeFrames({LessonFixture::frame(5), LessonFixture::frame(6)});
    // The file exists but is no database. That is a different case from a missing file, which
    // start() replaces with an empty register.
    fx.writeText("reg.db", "не база данных, а текст");
    fx.start();
    QCOMPARE(fx.messages.size(), 1);
    QVERIFY2(fx.messages.first().contains(fx.path("reg.db")), qPrintable(fx.messages.first()));
    QVERIFY(!fx.state().signedIn);
    QVERIFY(!fx.state().resumePending);
    present(fx);
    // Still the one message from start(): presenting does not complain about the register a second
    // time.
    QCOMPARE(fx.messages.size(), 1);
    QCOMPARE(currentN(fx), 5);
}

void PresenterTest::missingRegisterIsCreated()
{
    // No writeRegister() here, so reg.db can only come from start() itself.
    LessonFixture fx;
    fx.writeFrames({LessonFixture::frame(5), LessonFixture::frame(6)});
    fx.start();
    QCOMPARE(fx.messages, QStringList());
    QVERIFY(QFile::exists(fx.path("reg.db")));
    QCOMPARE(fx.registerCount(), 0);
    // A readable register is enough to make the resume pending, even with no rows in it; the
    // presentation then finds no page to go to.
    QVERIFY(fx.state().resumePending);
    present(fx); // an empty register has no saved page: the first frame
    QCOMPARE(fx.messages, QStringList());
    QCOMPARE(currentN(fx), 5);
}

void PresenterTest::answerListOrNote()
{
    LessonFixture fx;
    // Both frames carry the same Memo2 text. Only frame 2 sets the List1 fields, so these decide
    // whether the text becomes an answer list or a note.
    fx.writeFrames({LessonFixture::frame(1, {{"Memo2", "первый\r\nвторой\r\nNIL\r\n"}}),
                    LessonFixture::frame(2, {{"List1_x", 40}, {"List1_y", 300}, {"List1_w", 250}, {"List1_h", 80},
                                             {"Memo2", "первый\r\nвторой\r\nNIL\r\n"}})});
    fx.writeRegister({});
    fx.start();
    present(fx);
    // isHidden() reads the widget's own flag. isVisible() would also depend on the parent window
    // being shown, which this test does not ask for.
    QVERIFY(fx.lessonWindow().answerListHeading()->isHidden());
    QVERIFY(!fx.lessonWindow().frameNote()->isHidden());
    QCOMPARE(fx.lessonWindow().frameNote()->geometry(), QRect(320, 240, 200, 100));
    QCOMPARE(fx.lessonWindow().frameText()->geometry(), QRect(10, 240, 300, 100));

    fx.frames().locate("N", 2);
    present(fx);
    QCOMPARE(fx.messages, QStringList());
    QVERIFY(!fx.lessonWindow().answerListHeading()->isHidden());
    QVERIFY(fx.lessonWindow().frameNote()->isHidden());
    QCOMPARE(fx.lessonWindow().answerListHeading()->text(), QString("  Выберите правильный ответ   "));
    QCOMPARE(fx.lessonWindow().answerList()->geometry(), QRect(40, 300, 250, 80));
    // The heading takes the list's left edge and width and starts 20 pixels above it: 300 - 20 =
    // 280. Being 19 high, it ends one pixel short of the list.
    QCOMPARE(fx.lessonWindow().answerListHeading()->geometry(), QRect(40, 280, 250, 19));
    // The line break that ends Memo2 must not add an empty fourth answer.
    QCOMPARE(fx.lessonWindow().answerList()->count(), 3);
    QCOMPARE(fx.lessonWindow().answerList()->item(2)->text(), QString("NIL"));
    // No answer is chosen in advance; -1 is Qt's value for no current row.
    QCOMPARE(fx.lessonWindow().answerList()->currentRow(), -1);
}

void PresenterTest::windowModeAndStatusLine_data()
{
    QTest::addColumn<QVariant>("type");
    QTest::addColumn<bool>("statusShown");
    QTest::addColumn<bool>("frameless");
    QTest::addColumn<bool>("maximized");
    // The window starts maximized without border; 7 and blank leave it so.
    QTest::newRow("0 full screen") << QVariant(0) << true << true << true;
    // Types 1 and 2 both leave full screen but differ in the rest: 1 has neither border nor status
    // line, 2 has both a caption and the status line.
    QTest::newRow("1 borderless window") << QVariant(1) << false << true << false;
    QTest::newRow("2 window with caption") << QVariant(2) << true << false << false;
    QTest::newRow("7 keeps the mode") << QVariant(7) << true << true << true;
    QTest::newRow("blank keeps the mode") << QVariant() << true << true << true;
}

void PresenterTest::windowModeAndStatusLine()
{
    QFETCH(QVariant, type);
    QFETCH(bool, statusShown);
    QFETCH(bool, frameless);
    QFETCH(bool, maximized);
    LessonFixture fx;
    fx.writeFrames({LessonFixture::frame(4, {{"Form1_type", type}})});
    fx.writeRegister({});
    fx.start();
    // The counters are set straight in the shared state, without answering anything; the
    // presentation has to pick them up for the status text.
    fx.state().rightCount = 12;
    fx.state().wrongCount = 3;
    present(fx);
    QCOMPARE(fx.messages, QStringList());
    QCOMPARE(!fx.lessonWindow().statusLine()->isHidden(), statusShown);
    if (statusShown)
        QCOMPARE(fx.lessonWindow().statusLine()->text(), QString("Страница N 4   Верно-12  неверно-3"));
    // The flag test is turned into a bool because QCOMPARE wants the same type on both sides.
    QCOMPARE(bool(fx.lessonWindow().windowFlags() & Qt::FramelessWindowHint), frameless);
    QCOMPARE(bool(fx.lessonWindow().windowState() & Qt::WindowMaximized), maximized);
    // The position is fixed only for the two windowed modes; a maximized window is placed by the
    // window system.
    if (!maximized)
        QCOMPARE(fx.lessonWindow().pos(), QPoint(100, 100));
}

void PresenterTest::windowedAfterFullScreen_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("picture");
    // With "w" no picture is loaded for frame 2, so the window size has to come from the 900 by
    // 560 picture kept from frame 1.
    QTest::newRow("borderless, same picture") << 1 << "w";
    QTest::newRow("with caption, same picture") << 2 << "w";
    QTest::newRow("borderless, new picture") << 1 << "small.jpg";
}

void PresenterTest::windowedAfterFullScreen()
{
    QFETCH(int, mode);
    QFETCH(QString, picture);
    LessonFixture fx;
    fx.writePicture("jpg/big.jpg", QSize(900, 560));
    fx.writePicture("jpg/small.jpg", QSize(500, 300));
    // Frame 1 goes full screen first, so that frame 2 has a maximized window to come back from.
    fx.writeFrames({LessonFixture::frame(1, {{"Form1_type", 0}, {"Image1", "big.jpg"}}),
                    LessonFixture::frame(2, {{"Form1_type", mode}, {"Image1", picture}})});
    fx.writeRegister({});
    fx.start();
    // The window has to be really shown: the change from maximized to normal is carried out
    // together with the window system.
    fx.showLesson();
    QVERIFY(fx.lessonWindow().windowState() & Qt::WindowMaximized);
    fx.frames().locate("N", 2);
    present(fx);
    QCOMPARE(fx.messages, QStringList());
    // The window is the picture's size, whatever it had before full screen.
    const QSize expected = picture == "w" ? QSize(900, 560) : QSize(500, 300);
    QCOMPARE(fx.lessonWindow().pictureBox()->size(), expected);
    // The window system may apply the new size a little later, so this comparison is retried; the
    // picture box above is sized at once.
    QTRY_COMPARE(fx.lessonWindow().size(), expected);
    QCOMPARE(fx.lessonWindow().pos(), QPoint(100, 100));
}

void PresenterTest::mainPictureAndMarkers()
{
    LessonFixture fx;
    fx.writePicture("jpg/sub/wide.jpg", QSize(800, 500));
    fx.writePicture("jpg/second.bmp", QSize(40, 30));
    // The backslash in the stored name has to be understood as a folder separator, or
    // jpg/sub/wide.jpg would not be found.
    fx.writeFrames({LessonFixture::frame(1, {{"Image1", "sub\\wide.jpg"}, {"Image2", "second.bmp"}}),
                    LessonFixture::frame(2, {{"Image1", "w"}}),
                    LessonFixture::frame(3, {{"Image1", "W"}})});
    fx.writeRegister({});
    fx.start();
    // Page 0 means that no frame has been presented yet.
    QCOMPARE(fx.state().currentPage, 0);
    present(fx);
    QCOMPARE(fx.messages, QStringList());
    QCOMPARE(fx.lessonWindow().pictureBox()->size(), QSize(800, 500));
    // The three buttons follow the right edge of the picture by fixed distances, here x = 765, 725
    // and 745 for a width of 800.
    QCOMPARE(fx.lessonWindow().finishButton()->x(), 800 - 35);
    QCOMPARE(fx.lessonWindow().editorButton()->x(), 800 - 75);
    QCOMPARE(fx.lessonWindow().soundButton()->x(), 800 - 55);
    QCOMPARE(fx.lessonWindow().glidingPicture()->size(), QSize(40, 30));
    QCOMPARE(fx.state().currentPage, 1);

    // "w" keeps the picture, the buttons and the page number; the second picture goes.
    fx.frames().locate("N", 2);
    present(fx);
    QCOMPARE(fx.lessonWindow().pictureBox()->size(), QSize(800, 500));
    // The cursor is on frame 2, yet the page number stays 1: it belongs to the last frame that
    // brought its own main picture.
    QCOMPARE(fx.state().currentPage, 1);
    // An empty size is how an absent second picture shows; the tests below rely on the same sign.
    QCOMPARE(fx.lessonWindow().glidingPicture()->size(), QSize(0, 0));

    // "W" is a file name, not the marker.
    fx.frames().locate("N", 3);
    present(fx);
    // Upper case is taken literally, so the presenter looks for jpg/W, and the message carries
    // both the frame number and the full path.
    QCOMPARE(fx.messages.size(), 1);
    QVERIFY2(fx.messages.first().contains(fx.path("jpg/W")), qPrintable(fx.messages.first()));
    QVERIFY(fx.messages.first().startsWith("Кадр 3:"));
}

void PresenterTest::endOfLessonFrame()
{
    LessonFixture fx;
    fx.writeFrames({LessonFixture::frame(1),
                    LessonFixture::frame(2, {{"Image2", "EXIT"}, {"Image1", "w"}, {"Mid", "missing.mid"}}),
                    LessonFixture::frame(3, {{"Image2", "EXIT"}})});
    fx.writeRegister({});
    fx.start();
    fx.showLesson();
    // No present() call came before this, so showing the window has itself presented frame 1.
    QCOMPARE(fx.state().currentPage, 1);
    fx.frames().locate("N", 2);
    present(fx);
    // The results open and nothing after the main picture runs: no sound error, status
    // line still of frame 1.
    QCOMPARE(fx.messages, QStringList());
    QVERIFY(fx.resultsWindow().isVisible());
    QVERIFY(!fx.lessonWindow().isVisible());
    // Frame 2 keeps the picture with "w", and the page number stays with it.
    QCOMPARE(fx.state().currentPage, 1);
    QVERIFY(fx.lessonWindow().statusLine()->text().startsWith("Страница N 1 "));

    fx.frames().locate("N", 3);
    present(fx);
    // Frame 3 does not use "w", so its number is taken along with the main picture, before "EXIT"
    // ends the lesson.
    QCOMPARE(fx.state().currentPage, 3);
}

void PresenterTest::streakJumpsToRemedialFrame()
{
    LessonFixture fx;
    // No_x0 holds the N of the remedial frame: 7 exists in this table, 1234 does not.
    fx.writeFrames({LessonFixture::frame(1, {{"No_x0", 7}}), LessonFixture::frame(2, {{"No_x0", 1234}}),
                    LessonFixture::frame(7, {{"Kk", 0}})});
    fx.writeRegister({});
    fx.start();
    // The first presentation uses up the pending resume, so the next one shows the effect of the
    // streak alone.
    present(fx);
    fx.state().wrongStreak = 4;
    present(fx);
    QCOMPARE(currentN(fx), 7);
    // The streak is used up by the jump. If it stayed at 4, the next presentation would look for a
    // remedial frame again.
    QCOMPARE(fx.state().wrongStreak, 0);

    // A remedial frame that does not exist leaves the student where they are.
    fx.frames().locate("N", 2);
    fx.state().wrongStreak = 5;
    present(fx);
    QCOMPARE(currentN(fx), 2);
    // Reset here too, although there was nowhere to jump; otherwise every later presentation would
    // repeat the search.
    QCOMPARE(fx.state().wrongStreak, 0);
}

void PresenterTest::sounds()
{
    LessonFixture fx;
    fx.writeWav("wav/tone.wav");
    // The Mid field is looked up in the mid folder, whatever kind of sound file lies there, and
    // Wav in the wav folder.
    fx.writeWav("mid/long.wav");
    fx.writeFrames({LessonFixture::frame(1, {{"Mid", "long.wav"}, {"Wav", "tone.wav"}}),
                    LessonFixture::frame(2, {{"Mid", "w"}, {"Wav", "o"}}),
                    LessonFixture::frame(3, {{"Mid", "long.wav"}, {"Wav", "o"}}),
                    LessonFixture::frame(4, {{"Mid", "o"}, {"Wav", "tone.wav"}})});
    fx.writeRegister({});
    fx.start();
    present(fx);
    QCOMPARE(fx.messages, QStringList());
    QVERIFY(fx.lessonWindow().musicPlayer()->isOpen());
    QCOMPARE(fx.lessonWindow().musicPlayer()->fileName(), fx.path("mid/long.wav"));
    QVERIFY(fx.lessonWindow().soundPlayer()->isOpen());

    fx.frames().locate("N", 2);
    present(fx);
    QVERIFY(fx.lessonWindow().musicPlayer()->isOpen()); // "w" lets it play on
    QVERIFY(!fx.lessonWindow().soundPlayer()->isOpen()); // "o" stops it

    // With the sound switched off nothing new starts, but "o" still closes.
    fx.lessonWindow().toggleSound();
    QVERIFY(!fx.state().soundOn);
    // Switching the sound off also closes music that is already open, not just later starts.
    QVERIFY(!fx.lessonWindow().musicPlayer()->isOpen());
    fx.frames().locate("N", 3);
    present(fx);
    // Frame 3 names long.wav, but with the sound off it is passed over without a message.
    QVERIFY(!fx.lessonWindow().musicPlayer()->isOpen());
    fx.lessonWindow().toggleSound();
    fx.frames().locate("N", 4);
    present(fx);
    // With the sound on again, a sound named by the frame opens as before.
    QVERIFY(fx.lessonWindow().soundPlayer()->isOpen());
    QCOMPARE(fx.messages, QStringList());
}

void PresenterTest::outsideProgram_data()
{
    QTest::addColumn<QString>("exe");
    QTest::addColumn<QVariant>("typ");
    QTest::addColumn<bool>("starts");
    // The first word is a file in the exe folder, the rest are its arguments. "started" is the
    // file the script creates, and that is how a launch is recognized.
    QTest::newRow("1: a program in exe") << "mark.sh started" << QVariant(1) << true;
    QTest::newRow("11 counts as 1") << "mark.sh started" << QVariant(11) << true;
    // The relative path exe/mark.sh and the file "started" both resolve against the lesson folder,
    // so the program has to be launched with that folder as its working directory.
    QTest::newRow("2: a whole command line") << "/bin/sh \"exe/mark.sh\" started" << QVariant(2) << true;
    QTest::newRow("12 counts as 2") << "/bin/sh exe/mark.sh started" << QVariant(12) << true;
    QTest::newRow("0 starts nothing") << "mark.sh started" << QVariant(0) << false;
    QTest::newRow("3 starts nothing") << "mark.sh started" << QVariant(3) << false;
    QTest::newRow("blank starts nothing") << "mark.sh started" << QVariant() << false;
    // "w" is treated as a marker here too, even with a type that would otherwise start a program.
    QTest::newRow("w starts nothing") << "w" << QVariant(1) << false;
    // No shell: the separator is an argument, not a second command.
    QTest::newRow("no shell") << "/bin/echo x; touch started" << QVariant(2) << false;
    QTest::newRow("missing program is not reported") << "nothing.sh" << QVariant(1) << false;
}

void PresenterTest::outsideProgram()
{
    QFETCH(QString, exe);
    QFETCH(QVariant, typ);
    QFETCH(bool, starts);
    LessonFixture fx;
    fx.writeText("exe/mark.sh", "#!/bin/sh\ntouch \"$1\"\n");
    // Type 1 runs the script directly, which on Unix needs the execute permission; the rows that
    // go through /bin/sh would do with read access.
    QFile::setPermissions(fx.path("exe/mark.sh"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    fx.writeFrames({LessonFixture::frame(1, {{"Exe", exe}, {"Typ_exe", typ}})});
    fx.writeRegister({});
    fx.start();
    present(fx);
    QCOMPARE(fx.messages, QStringList());
    if (starts) {
        // The program runs on its own after present() returns, so its file is waited for, up to
        // five seconds.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(fx.path("started")), 5000);
    } else {
        // That something does not happen cannot be waited for, so a wrongly started program gets
        // 300 ms to leave its file before the check.
        QTest::qWait(300);
        QVERIFY(!QFile::exists(fx.path("started")));
    }
}

void PresenterTest::blankFieldStopsAtItsStep_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("pictureLoaded"); // the steps before the main picture ran
    QTest::addColumn<bool>("statusWritten");
    // Image1 is needed by the picture step itself, so here even the new picture is missing. The
    // other fields are read after that step and before the status line.
    QTest::newRow("Image1") << "Image1" << false << false;
    QTest::newRow("Memo1_h") << "Memo1_h" << true << false;
    QTest::newRow("Html_w") << "Html_w" << true << false;
    QTest::newRow("List1_w") << "List1_w" << true << false;
    QTest::newRow("Mid") << "Mid" << true << false;
    QTest::newRow("Edit_y") << "Edit_y" << true << false;
}

void PresenterTest::blankFieldStopsAtItsStep()
{
    QFETCH(QString, field);
    QFETCH(bool, pictureLoaded);
    QFETCH(bool, statusWritten);
    LessonFixture fx;
    fx.writePicture("jpg/two.jpg", QSize(700, 450));
    // In the Image1 row the key occurs twice, and the later, blank value replaces "two.jpg".
    fx.writeFrames({LessonFixture::frame(1), LessonFixture::frame(2, {{"Image1", "two.jpg"}, {field, QVariant()}})});
    fx.writeRegister({});
    fx.start();
    // Frame 1 goes first to leave a known picture size and status text, against which the
    // untouched parts can be recognized.
    present(fx);
    fx.frames().locate("N", 2);
    present(fx);
    QCOMPARE(fx.messages.size(), 1);
    const QString message = fx.messages.first();
    // The message has to name both the frame and the field, so that the author of a lesson can
    // find the blank.
    QVERIFY2(message.startsWith("Кадр 2:") && message.contains(field), qPrintable(message));
    QCOMPARE(fx.lessonWindow().pictureBox()->size() == QSize(700, 450), pictureLoaded);
    QCOMPARE(fx.lessonWindow().statusLine()->text().startsWith("Страница N 2"), statusWritten);
    // The stored lesson is not touched by a failed presentation.
    QCOMPARE(currentN(fx), 2);
    QVERIFY(fx.frames().isNull(field));
    // Browse means that no edit was left open on the row, which a later move of the cursor could
    // have stored.
    QCOMPARE(fx.frames().state(), plat::Dataset::State::Browse);
}

void PresenterTest::pictureThatCannotBeShown_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("file");
    QTest::newRow("missing main picture") << "Image1" << "нет.jpg";
    QTest::newRow("main picture not a picture") << "Image1" << "битый.jpg";
    QTest::newRow("missing second picture") << "Image2" << "нет.jpg";
}

void PresenterTest::pictureThatCannotBeShown()
{
    QFETCH(QString, field);
    QFETCH(QString, file);
    LessonFixture fx;
    // The name ends in .jpg but the content is text: the file is found and then fails to decode, a
    // different path from a missing file.
    fx.writeText("jpg/битый.jpg", "это не картинка");
    // The list fields and the two lines of Memo2 give the frame answers, so the test can see that
    // the steps after the failed picture still ran.
    const QVariantMap list{{"List1_x", 20}, {"List1_y", 300}, {"List1_w", 200}, {"List1_h", 80},
                           {"Memo2", "HEAD\r\nNIL"}, {field, file}};
    // Frame 1 shows a second picture, so one wrongly left behind on frame 2 would be noticed.
    fx.writeFrames({LessonFixture::frame(1, {{"Image2", "main.jpg"}}), LessonFixture::frame(2, list)});
    fx.writeRegister({});
    fx.start();
    present(fx);
    QCOMPARE(fx.lessonWindow().glidingPicture()->size(), QSize(640, 400));
    fx.frames().locate("N", 2);
    present(fx);
    // A picture that fails costs one message and no more; unlike a blank field, it does not stop
    // the presentation.
    QCOMPARE(fx.messages.size(), 1);
    QVERIFY2(fx.messages.first().startsWith("Кадр 2: "), qPrintable(fx.messages.first()));
    QVERIFY2(fx.messages.first().contains(fx.path("jpg/" + file)), qPrintable(fx.messages.first()));
    // Nothing of the previous frame stays under this frame's answers: the built-in picture
    // stands in for a main picture, a second picture is not shown at all.
    if (field == "Image1") {
        QCOMPARE(fx.lessonWindow().pictureBox()->size(), QSize(610, 383));
    } else {
        QCOMPARE(fx.lessonWindow().glidingPicture()->size(), QSize(0, 0));
    }
    // The rest of the frame is there to be answered.
    QCOMPARE(fx.state().currentPage, 2);
    QCOMPARE(fx.lessonWindow().answerList()->count(), 2);
    QVERIFY(fx.lessonWindow().statusLine()->text().startsWith("Страница N 2 "));
}

void PresenterTest::frameTableProblems_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("missing") << QByteArray();
    QTest::newRow("not a database") << QByteArray("это не таблица, а просто текст\n");
}

void PresenterTest::frameTableProblems()
{
    QFETCH(QByteArray, content);
    LessonFixture fx;
    // Empty content stands for the missing table: no file is written at all.
    if (!content.isEmpty())
        fx.writeText("wopr1.db", content);
    fx.writeRegister({});
    fx.start();
    QCOMPARE(fx.messages.size(), 1);
    QVERIFY2(fx.messages.first().contains(fx.path("wopr1.db")), qPrintable(fx.messages.first()));
    QVERIFY(!fx.state().resumePending);
    present(fx);
    // The first message came from start() and this second one from the presentation, which says
    // that the table is not open.
    QCOMPARE(fx.messages.size(), 2);
    QVERIFY2(fx.messages.last().contains("не открыта"), qPrintable(fx.messages.last()));
    // The glide has nothing to read and stays quiet.
    const QPoint before = fx.lessonWindow().glidingPicture()->pos();
    // Called directly, as the timer would do it. A report from here would come back with each
    // tick.
    fx.lessonWindow().onGlideTick();
    QCOMPARE(fx.lessonWindow().glidingPicture()->pos(), before);
    QCOMPARE(fx.messages.size(), 2);
    QFile f(fx.path("wopr1.db"));
    // For a file that exists the comma expression opens it and gives its bytes; a missing file
    // gives an empty array. Either way it must equal what the test wrote, so the frame table,
    // unlike the register, is neither created nor overwritten.
    QCOMPARE(f.exists() ? (f.open(QIODevice::ReadOnly), f.readAll()) : QByteArray(), content);
}

void PresenterTest::textBoxesEditableOnlyForTeacher()
{
    LessonFixture fx;
    fx.writeFrames({LessonFixture::frame(1), LessonFixture::frame(2)});
    fx.writeRegister({});
    fx.start();
    present(fx);
    QVERIFY(fx.lessonWindow().frameNote()->isReadOnly());
    QVERIFY(fx.lessonWindow().frameText()->isReadOnly());
    QVERIFY(fx.lessonWindow().editorButton()->isHidden());

    // Teacher mode is set without a sign-in; the boxes and the editor button follow it at the next
    // presentation.
    fx.state().teacherMode = true;
    present(fx);
    QVERIFY(!fx.lessonWindow().frameNote()->isReadOnly());
    QVERIFY(!fx.lessonWindow().editorButton()->isHidden());
    // Selecting everything first makes the typed text replace the note instead of being added to
    // it.
    fx.lessonWindow().frameNote()->selectAll();
    QTest::keyClicks(fx.lessonWindow().frameNote(), "new note");
    present(fx); // the presenter's refresh stores it
    QCOMPARE(fx.messages, QStringList());
    // Leaving the row and coming back makes sure the text is read from the stored frame, not from
    // an edit still in progress.
    fx.frames().locate("N", 2);
    fx.frames().locate("N", 1);
    QCOMPARE(fx.frames().asString("Memo2"), QString("new note"));
}

void PresenterTest::secondPictureGlides_data()
{
    QTest::addColumn<QVariant>("targetX");
    QTest::addColumn<QVariant>("targetY");
    QTest::addColumn<QList<QPoint>>("positions"); // after each tick, starting at (504, 184)
    // Each tick moves each axis by 5 towards its target: x 504, 509, 514 and y 184, 179, 174. Once
    // both are reached, the third tick changes nothing.
    QTest::newRow("diagonal then straight")
        << QVariant(514.0) << QVariant(174.0)
        << QList<QPoint>{{509, 179}, {514, 174}, {514, 174}};
    // 511 is not a whole number of steps from 504. The picture goes to 509, past the target to 514
    // and back again, while y already equals its target and stays.
    QTest::newRow("7 px away swings around the target")
        << QVariant(511.0) << QVariant(184.0)
        << QList<QPoint>{{509, 184}, {514, 184}, {509, 184}, {514, 184}};
    // With both targets blank the picture moves as if the target lay far up and to the left, 5
    // pixels per axis and tick.
    QTest::newRow("blank target keeps moving left and up")
        << QVariant() << QVariant() << QList<QPoint>{{499, 179}, {494, 174}, {489, 169}};
}

void PresenterTest::secondPictureGlides()
{
    QFETCH(QVariant, targetX);
    QFETCH(QVariant, targetY);
    QFETCH(QList<QPoint>, positions);
    LessonFixture fx;
    fx.writeFrames({LessonFixture::frame(1, {{"Image2_x", targetX}, {"Image2_y", targetY}})});
    fx.writeRegister({});
    fx.start();
    // The window's own timer is stopped so that the ticks below are the only ones; one more in
    // between would shift all the expected positions.
    fx.lessonWindow().glideTimer()->stop();
    QCOMPARE(fx.lessonWindow().glidingPicture()->pos(), QPoint(504, 184));
    for (const QPoint& expected : positions) {
        // present() is not called in this test: the tick reads its target from the current frame
        // by itself.
        fx.lessonWindow().onGlideTick();
        QCOMPARE(fx.lessonWindow().glidingPicture()->pos(), expected);
    }
    QCOMPARE(fx.messages, QStringList());
}

// QTEST_MAIN supplies main() with an application object. The class is declared in this .cpp file,
// so its moc output has to be included after it.
QTEST_MAIN(PresenterTest)
#include "tst_presenter.moc"
