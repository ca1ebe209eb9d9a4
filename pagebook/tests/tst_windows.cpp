// The windows around the catalogue in the full edition: the entry screen that leads on
// whatever is typed, the about window, the picture window that only loads its picture,
// the video window with its player bar, and what closing each window does.

#include "aboutwindow.h"
#include "cataloguewindow.h"
#include "entryscreen.h"
#include "fixture.h"
#include "picturewindow.h"
#include "playerbar.h"
#include "program.h"
#include "videofile.h"
#include "videowindow.h"

#include "app/widgets.h"
#include "media/videoplayer.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

namespace {

void press(const VideoWindow& video, PlayerBar::Button button)
{
    QTest::mouseClick(video.playerBar()->button(button), Qt::LeftButton);
}

// Which of the nine buttons are enabled, as a string of 0 and 1 in bar order: Play, Pause,
// Stop, Next, Prev, Step, Back, Record, Eject.
QString enabledButtons(const VideoWindow& video)
{
    QString state;
    for (int i = 0; i < PlayerBar::ButtonCount; ++i)
        state += video.playerBar()->button(PlayerBar::Button(i))->isEnabled() ? '1' : '0';
    return state;
}

} // namespace

class TestWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startUpLeavesEveryWindowHidden()
    {
        PageBookFixture fx;
        fx.writeVideo();
        fx.start();
        PictureWindow& pictureWindow = fx.program().pictureWindow();
        QVERIFY(fx.messages.isEmpty());
        const PageBookProgram& program = fx.program();
        for (QWidget* window :
             QList<QWidget*>{&program.entryScreen(), &program.catalogueWindow(), &program.pictureWindow(),
                             &program.aboutWindow(), &program.videoWindow()})
            QVERIFY2(window && !window->isVisible(), qPrintable(window->objectName()));
        QCOMPARE(pictureWindow.picture().size(), QSize(529, 337));
    }

    void entryScreenLeadsOnWhateverIsTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("nothing") << "";
        QTest::newRow("a word") << "secret 123";
        QTest::newRow("blanks") << "   ";
    }

    void entryScreenLeadsOnWhateverIsTyped()
    {
        QFETCH(QString, typed);
        PageBookFixture fx;
        fx.start();
        EntryScreen& entry = fx.program().entryScreen();
        CatalogueWindow& catalogue = fx.program().catalogueWindow();
        entry.showActive();
        QTest::keyClicks(entry.passwordField(), typed);
        QCOMPARE(entry.passwordField()->text(), typed);
        QCOMPARE(entry.passwordField()->echoMode(), QLineEdit::Password);
        // Enter in the field does not press "Вход": it is not the default button.
        QTest::keyClick(entry.passwordField(), Qt::Key_Return);
        QVERIFY(entry.isVisible());
        QVERIFY(!catalogue.isVisible());

        QTest::mouseClick(entry.enterButton(), Qt::LeftButton);
        QVERIFY(!entry.isVisible());
        QVERIFY(catalogue.isVisible());
        QCOMPARE(catalogue.pageView()->url(), QUrl::fromLocalFile(fx.path("Doc1.mht")));
        QCOMPARE(fx.endings, 0);
    }

    void closingEnds_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("entry screen closed before Вход") << "entry";
        QTest::newRow("catalogue closed") << "catalogue";
        QTest::newRow("Выход из программы") << "endProgram";
    }

    // Each of these ends the program at once, and only once.
    void closingEnds()
    {
        QFETCH(QString, how);
        PageBookFixture fx;
        fx.start();
        EntryScreen& entry = fx.program().entryScreen();
        CatalogueWindow& catalogue = fx.program().catalogueWindow();
        entry.showActive();
        if (how == "entry") {
            entry.close();
            QVERIFY(!catalogue.isVisible());
        } else {
            entry.enter();
            if (how == "catalogue")
                catalogue.close();
            else
                catalogue.menuItem(how)->trigger();
        }
        QCOMPARE(fx.endings, 1);
    }

    // "Об авторе" shows the one about window, again after it was closed; closing it ends
    // nothing.
    void aboutWindowComesBack()
    {
        PageBookFixture fx;
        fx.start();
        EntryScreen& entry = fx.program().entryScreen();
        CatalogueWindow& catalogue = fx.program().catalogueWindow();
        AboutWindow& about = fx.program().aboutWindow();
        entry.enter();
        catalogue.menuItem("aboutAuthor")->trigger();
        QVERIFY(about.isVisible());
        QCOMPARE(plat::Form::activeForm(), &about);
        catalogue.showActive();
        catalogue.menuItem("aboutAuthor")->trigger();
        QCOMPARE(plat::Form::activeForm(), &about);
        int aboutWindows = 0;
        for (QWidget* window : QApplication::topLevelWidgets())
            aboutWindows += qobject_cast<AboutWindow*>(window) && window->isVisible();
        QCOMPARE(aboutWindows, 1);
        about.close();
        QVERIFY(!about.isVisible());
        QVERIFY(catalogue.isVisible());
        QCOMPARE(fx.endings, 0);
        catalogue.menuItem("aboutAuthor")->trigger();
        QVERIFY(about.isVisible());

        QCOMPARE(about.windowTitle(), QString("Об авторе"));
        QCOMPARE(about.headingLabel()->text(), QString("Электронный учебник "));
        QCOMPARE(about.productLabel()->text(), QString("\"Velnoras\""));
        for (const QLabel* underlined : {about.productLabel(), about.authorLabel(), about.supervisorsLabel()})
            QVERIFY(underlined->font().underline());
        QCOMPARE(about.supervisorsLabel()->text(), QString("Научные руководители:"));
        QCOMPARE(about.picture().size(), QSize(265, 345));
    }

    void pictureWindow_data()
    {
        QTest::addColumn<QByteArray>("bytes"); // empty: a real picture; "-": no file
        QTest::newRow("loaded") << QByteArray();
        QTest::newRow("missing") << QByteArray("-");
        QTest::newRow("not a picture") << QByteArray("BM this is no bitmap");
    }

    // The picture window loads run.bmp at start-up; a failure is reported, start-up goes
    // on, and no command ever shows the window.
    void pictureWindow()
    {
        QFETCH(QByteArray, bytes);
        PageBookFixture fx;
        fx.writeVideo();
        if (bytes == "-")
            QFile::remove(fx.path("run.bmp"));
        else if (!bytes.isEmpty())
            fx.writeFile("run.bmp", bytes);
        fx.start();
        EntryScreen& entry = fx.program().entryScreen();
        CatalogueWindow& catalogue = fx.program().catalogueWindow();
        PictureWindow& pictureWindow = fx.program().pictureWindow();
        VideoWindow& video = fx.program().videoWindow();
        if (bytes.isEmpty()) {
            QVERIFY(fx.messages.isEmpty());
            QCOMPARE(pictureWindow.picture().size(), QSize(529, 337));
        } else {
            QCOMPARE(fx.messages.size(), 1);
            QVERIFY2(fx.messages.first().contains(fx.path("run.bmp")), qPrintable(fx.messages.first()));
            QVERIFY(pictureWindow.picture().isNull());
            QVERIFY(video.player()->isOpen()); // start-up went on
        }
        entry.enter();
        for (const char* item : {"contents", "aboutAuthor", "video", "userGuide", "knowledgeCheck"})
            catalogue.menuItem(item)->trigger();
        QVERIFY(!pictureWindow.isVisible());
    }

    // The video waits for the play button; Record and Eject never apply to a file.
    void videoWaitsForPlay()
    {
        PageBookFixture fx;
        fx.writeVideo();
        fx.start();
        VideoWindow& video = fx.program().videoWindow();
        QVERIFY(video.player()->isOpen());
        QTRY_VERIFY(video.player()->isReady());
        // Ready means the first frame is decoded and held, not started.
        QVERIFY(!video.videoSurface()->frame().isNull());
        QVERIFY(!video.player()->isPlaying());
        // In bar order: Play, Pause, Stop, Next, Prev, Step, Back, Record, Eject.
        QCOMPARE(enabledButtons(video), QString("100111100"));
    }

    // Closing the window hides it and the video plays on, to be seen again with "Видео".
    void videoPlaysOnWhenClosed()
    {
        PageBookFixture fx;
        fx.writeVideo("Dizezudaver/Ruzudizedod.avi", 100);
        fx.start();
        EntryScreen& entry = fx.program().entryScreen();
        CatalogueWindow& catalogue = fx.program().catalogueWindow();
        VideoWindow& video = fx.program().videoWindow();
        entry.enter();
        catalogue.menuItem("video")->trigger();
        QVERIFY(video.isVisible());
        press(video, PlayerBar::Play);
        QTRY_VERIFY(video.player()->isPlaying());
        QTRY_COMPARE(enabledButtons(video), QString("011111100")); // seeking waits for the first frame

        video.close();
        QVERIFY(!video.isVisible());
        QCOMPARE(fx.endings, 0);
        const qint64 closedAt = video.player()->position();
        QTRY_VERIFY(video.player()->position() > closedAt + 300);
        QVERIFY(video.player()->isPlaying());
        catalogue.menuItem("video")->trigger();
        QVERIFY(video.isVisible());
        QVERIFY(video.player()->isPlaying());
    }

    // Pause and a second Pause go on; Stop keeps the place, so Play goes on from there;
    // Prev winds to the start, Step moves one frame and holds the picture.
    void playerBarCommands()
    {
        PageBookFixture fx;
        fx.writeVideo("Dizezudaver/Ruzudizedod.avi", 100);
        fx.start();
        VideoWindow& video = fx.program().videoWindow();
        video.showActive();
        press(video, PlayerBar::Play);
        QTRY_VERIFY(video.player()->position() > 400);

        press(video, PlayerBar::Pause);
        QTRY_VERIFY(!video.player()->isPlaying());
        QCOMPARE(enabledButtons(video), QString("111111100"));
        press(video, PlayerBar::Pause);
        QTRY_VERIFY(video.player()->isPlaying());

        press(video, PlayerBar::Stop);
        QTRY_VERIFY(!video.player()->isPlaying());
        const qint64 stoppedAt = video.player()->position();
        QVERIFY(stoppedAt > 400);
        QCOMPARE(enabledButtons(video), QString("100111100"));
        press(video, PlayerBar::Play);
        QTRY_VERIFY(video.player()->isPlaying());
        QVERIFY(video.player()->position() >= stoppedAt - 100);

        press(video, PlayerBar::Prev);
        QTRY_VERIFY(video.player()->position() < stoppedAt);
        press(video, PlayerBar::Stop);
        press(video, PlayerBar::Prev);
        QTRY_COMPARE(video.player()->position(), 0);
        press(video, PlayerBar::Step);
        QTRY_COMPARE(video.player()->position(), 40); // one frame at 25 frames a second
        QVERIFY(!video.player()->isPlaying());
        press(video, PlayerBar::Back);
        QTRY_COMPARE(video.player()->position(), 0);
        QVERIFY(fx.messages.isEmpty());
    }

    // Space works the player: the button that turns itself off hands the focus on.
    void playerBarFromTheKeyboard()
    {
        PageBookFixture fx;
        fx.writeVideo("Dizezudaver/Ruzudizedod.avi", 100);
        fx.start();
        VideoWindow& video = fx.program().videoWindow();
        video.showActive();
        QTRY_VERIFY(video.player()->isReady());
        QToolButton* play = video.playerBar()->button(PlayerBar::Play);
        QToolButton* pause = video.playerBar()->button(PlayerBar::Pause);
        play->setFocus();
        QTRY_VERIFY(play->hasFocus());
        QTest::keyClick(play, Qt::Key_Space);
        QTRY_VERIFY(video.player()->isPlaying());
        QTRY_VERIFY(pause->hasFocus());
        QTest::keyClick(pause, Qt::Key_Space);
        QTRY_VERIFY(!video.player()->isPlaying());
        QTest::keyClick(pause, Qt::Key_Space);
        QTRY_VERIFY(video.player()->isPlaying());
        QVERIFY(pause->hasFocus());
    }

    // No video anywhere: one message naming what was looked for and where; the window can
    // still be shown, with every button of its player off.
    void missingVideoReportedOnce()
    {
        PageBookFixture fx;
        fx.start();
        EntryScreen& entry = fx.program().entryScreen();
        CatalogueWindow& catalogue = fx.program().catalogueWindow();
        VideoWindow& video = fx.program().videoWindow();
        QCOMPARE(fx.messages.size(), 1);
        QCOMPARE(fx.messages.first(),
                 QString("Не найден видеофайл D:\\Dizezudaver\\Ruzudizedod.avi: папки Dizezudaver с файлом "
                         "Ruzudizedod.avi нет ни на съёмных носителях, ни в папке программы %1")
                     .arg(QDir::toNativeSeparators(fx.folder())));
        entry.enter();
        catalogue.menuItem("video")->trigger();
        QVERIFY(video.isVisible());
        QCOMPARE(enabledButtons(video), QString("000000000"));
        press(video, PlayerBar::Play);
        QCOMPARE(fx.messages.size(), 1);
    }

    // A video file the decoder refuses: one message with its full path, the bar goes off,
    // and the rest of the book goes on.
    void undecodableVideoIsReported()
    {
        PageBookFixture fx;
        fx.writeFile("Dizezudaver/Ruzudizedod.avi", QByteArray("RIFF this is no video at all").repeated(50));
        fx.start();
        EntryScreen& entry = fx.program().entryScreen();
        CatalogueWindow& catalogue = fx.program().catalogueWindow();
        VideoWindow& video = fx.program().videoWindow();
        entry.enter();
        catalogue.menuItem("video")->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(fx.messages.size(), 1, 10000);
        QVERIFY2(fx.messages.first().startsWith("Не удалось воспроизвести файл: " +
                                                fx.path("Dizezudaver/Ruzudizedod.avi")),
                 qPrintable(fx.messages.first()));
        QTRY_COMPARE(enabledButtons(video), QString("000000000"));
        QVERIFY(video.videoSurface()->frame().isNull());
        QVERIFY(catalogue.isVisible());
    }

    void videoLookup_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("found");
        QTest::newRow("program folder")
            << QStringList{"book/Dizezudaver/Ruzudizedod.avi"} << "book/Dizezudaver/Ruzudizedod.avi";
        QTest::newRow("medium first")
            << QStringList{"book/Dizezudaver/Ruzudizedod.avi", "media/disc/Dizezudaver/Ruzudizedod.avi"}
            << "media/disc/Dizezudaver/Ruzudizedod.avi";
        QTest::newRow("letter case") << QStringList{"media/stick/DIZEZUDAVER/ruzudizedod.AVI"}
                                     << "media/stick/DIZEZUDAVER/ruzudizedod.AVI";
        QTest::newRow("nowhere") << QStringList{"book/Ruzudizedod.avi", "media/disc/Dizezudaver/other.avi"}
                                 << "";
    }

    void videoLookup()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, found);
        PageBookFixture fx;
        for (const QString& file : files)
            fx.writeFile(file, "RIFF");
        const QStringList roots{fx.path("media/disc"), fx.path("media/stick")};
        QCOMPARE(videofile::locate(roots, fx.path("book")), found.isEmpty() ? QString() : fx.path(found));
    }
};

WEB_WINDOWS_TEST_MAIN(TestWindows)
#include "tst_windows.moc"
