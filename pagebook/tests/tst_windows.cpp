// The windows around the catalogue in the full edition: the entry screen that leads on
// whatever is typed, the about window, the picture window that only loads its picture,
// the video window with its player bar, and what closing each window does.

#include "aboutwindow.h"
#include "catalogwindow.h"
#include "entryscreen.h"
#include "fixture.h"
#include "picturewindow.h"
#include "playerbar.h"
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

plat::VideoPlayer* player()
{
    return Form6->player();
}

void press(PlayerBar::Button button)
{
    QTest::mouseClick(Form6->MediaPlayer1->button(button), Qt::LeftButton);
}

// Which of the nine buttons are enabled, as a string of 0 and 1 in bar order: Play, Pause,
// Stop, Next, Prev, Step, Back, Record, Eject.
QString enabledButtons()
{
    QString state;
    for (int i = 0; i < PlayerBar::ButtonCount; ++i)
        state += Form6->MediaPlayer1->button(PlayerBar::Button(i))->isEnabled() ? '1' : '0';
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
        QVERIFY(fx.messages.isEmpty());
        for (QWidget* window : QList<QWidget*>{Form3, Form1, Form4, Form5, Form6})
            QVERIFY2(window && !window->isVisible(), qPrintable(window->objectName()));
        QCOMPARE(Form4->Image1->picture().size(), QSize(529, 337));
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
        Form3->showActive();
        QTest::keyClicks(Form3->Edit1, typed);
        QCOMPARE(Form3->Edit1->text(), typed);
        QCOMPARE(Form3->Edit1->echoMode(), QLineEdit::Password);
        // Enter in the field does not press "Вход": it is not the default button.
        QTest::keyClick(Form3->Edit1, Qt::Key_Return);
        QVERIFY(Form3->isVisible());
        QVERIFY(!Form1->isVisible());

        QTest::mouseClick(Form3->BitBtn1, Qt::LeftButton);
        QVERIFY(!Form3->isVisible());
        QVERIFY(Form1->isVisible());
        QCOMPARE(Form1->WebBrowser1->url(), QUrl::fromLocalFile(fx.path("Doc1.mht")));
        QCOMPARE(fx.endings, 0);
    }

    void closingEnds_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("entry screen closed before Вход") << "entry";
        QTest::newRow("catalogue closed") << "catalogue";
        QTest::newRow("Выход из программы") << "N60";
    }

    // Each of these ends the program at once, and only once.
    void closingEnds()
    {
        QFETCH(QString, how);
        PageBookFixture fx;
        fx.start();
        Form3->showActive();
        if (how == "entry") {
            Form3->close();
            QVERIFY(!Form1->isVisible());
        } else {
            Form3->BitBtn1Click();
            if (how == "catalogue")
                Form1->close();
            else
                Form1->menuItem(how)->trigger();
        }
        QCOMPARE(fx.endings, 1);
    }

    // "Об авторе" shows the one about window, again after it was closed; closing it ends
    // nothing.
    void aboutWindowComesBack()
    {
        PageBookFixture fx;
        fx.start();
        Form3->BitBtn1Click();
        Form1->menuItem("N58")->trigger();
        QVERIFY(Form5->isVisible());
        QCOMPARE(plat::Form::activeForm(), Form5);
        Form1->showActive();
        Form1->menuItem("N58")->trigger();
        QCOMPARE(plat::Form::activeForm(), Form5);
        int aboutWindows = 0;
        for (QWidget* window : QApplication::topLevelWidgets())
            aboutWindows += qobject_cast<TForm5*>(window) && window->isVisible();
        QCOMPARE(aboutWindows, 1);
        Form5->close();
        QVERIFY(!Form5->isVisible());
        QVERIFY(Form1->isVisible());
        QCOMPARE(fx.endings, 0);
        Form1->menuItem("N58")->trigger();
        QVERIFY(Form5->isVisible());

        QCOMPARE(Form5->windowTitle(), QString("Об авторе"));
        QCOMPARE(Form5->Label1->text(), QString("Электронный учебник "));
        QCOMPARE(Form5->Label2->text(), QString("\"Velnoras\""));
        for (QLabel* underlined : {Form5->Label2, Form5->Label3, Form5->Label5})
            QVERIFY(underlined->font().underline());
        QCOMPARE(Form5->Label5->text(), QString("Научные руководители:"));
        QCOMPARE(Form5->Image1->picture().size(), QSize(265, 345));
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
        if (bytes.isEmpty()) {
            QVERIFY(fx.messages.isEmpty());
            QCOMPARE(Form4->Image1->picture().size(), QSize(529, 337));
        } else {
            QCOMPARE(fx.messages.size(), 1);
            QVERIFY2(fx.messages.first().contains(fx.path("run.bmp")), qPrintable(fx.messages.first()));
            QVERIFY(Form4->Image1->picture().isNull());
            QVERIFY(Form5 && Form6 && Form6->player()->isOpen()); // start-up went on
        }
        Form3->BitBtn1Click();
        for (const char* item : {"N45", "N58", "N62", "N59", "N56"})
            Form1->menuItem(item)->trigger();
        QVERIFY(!Form4->isVisible());
    }

    // The video waits for the play button; Record and Eject never apply to a file.
    void videoWaitsForPlay()
    {
        PageBookFixture fx;
        fx.writeVideo();
        fx.start();
        QVERIFY(Form6->player()->isOpen());
        QTRY_VERIFY(player()->isReady());
        // Ready means the first frame is decoded and held, not started.
        QVERIFY(!Form6->Panel1->frame().isNull());
        QVERIFY(!Form6->player()->isPlaying());
        // In bar order: Play, Pause, Stop, Next, Prev, Step, Back, Record, Eject.
        QCOMPARE(enabledButtons(), QString("100111100"));
    }

    // Closing the window hides it and the video plays on, to be seen again with "Видео".
    void videoPlaysOnWhenClosed()
    {
        PageBookFixture fx;
        fx.writeVideo("Dizezudaver/Ruzudizedod.avi", 100);
        fx.start();
        Form3->BitBtn1Click();
        Form1->menuItem("N62")->trigger();
        QVERIFY(Form6->isVisible());
        press(PlayerBar::Play);
        QTRY_VERIFY(Form6->player()->isPlaying());
        QTRY_COMPARE(enabledButtons(), QString("011111100")); // seeking waits for the first frame

        Form6->close();
        QVERIFY(!Form6->isVisible());
        QCOMPARE(fx.endings, 0);
        const qint64 closedAt = player()->position();
        QTRY_VERIFY(player()->position() > closedAt + 300);
        QVERIFY(Form6->player()->isPlaying());
        Form1->menuItem("N62")->trigger();
        QVERIFY(Form6->isVisible());
        QVERIFY(Form6->player()->isPlaying());
    }

    // Pause and a second Pause go on; Stop keeps the place, so Play goes on from there;
    // Prev winds to the start, Step moves one frame and holds the picture.
    void playerBarCommands()
    {
        PageBookFixture fx;
        fx.writeVideo("Dizezudaver/Ruzudizedod.avi", 100);
        fx.start();
        Form6->showActive();
        press(PlayerBar::Play);
        QTRY_VERIFY(player()->position() > 400);

        press(PlayerBar::Pause);
        QTRY_VERIFY(!player()->isPlaying());
        QCOMPARE(enabledButtons(), QString("111111100"));
        press(PlayerBar::Pause);
        QTRY_VERIFY(Form6->player()->isPlaying());

        press(PlayerBar::Stop);
        QTRY_VERIFY(!Form6->player()->isPlaying());
        const qint64 stoppedAt = player()->position();
        QVERIFY(stoppedAt > 400);
        QCOMPARE(enabledButtons(), QString("100111100"));
        press(PlayerBar::Play);
        QTRY_VERIFY(Form6->player()->isPlaying());
        QVERIFY(player()->position() >= stoppedAt - 100);

        press(PlayerBar::Prev);
        QTRY_VERIFY(player()->position() < stoppedAt);
        press(PlayerBar::Stop);
        press(PlayerBar::Prev);
        QTRY_COMPARE(player()->position(), 0);
        press(PlayerBar::Step);
        QTRY_COMPARE(player()->position(), 40); // one frame at 25 frames a second
        QVERIFY(!Form6->player()->isPlaying());
        press(PlayerBar::Back);
        QTRY_COMPARE(player()->position(), 0);
        QVERIFY(fx.messages.isEmpty());
    }

    // Space works the player: the button that turns itself off hands the focus on.
    void playerBarFromTheKeyboard()
    {
        PageBookFixture fx;
        fx.writeVideo("Dizezudaver/Ruzudizedod.avi", 100);
        fx.start();
        Form6->showActive();
        QTRY_VERIFY(player()->isReady());
        QToolButton* play = Form6->MediaPlayer1->button(PlayerBar::Play);
        QToolButton* pause = Form6->MediaPlayer1->button(PlayerBar::Pause);
        play->setFocus();
        QTRY_VERIFY(play->hasFocus());
        QTest::keyClick(play, Qt::Key_Space);
        QTRY_VERIFY(Form6->player()->isPlaying());
        QTRY_VERIFY(pause->hasFocus());
        QTest::keyClick(pause, Qt::Key_Space);
        QTRY_VERIFY(!player()->isPlaying());
        QTest::keyClick(pause, Qt::Key_Space);
        QTRY_VERIFY(Form6->player()->isPlaying());
        QVERIFY(pause->hasFocus());
    }

    // No video anywhere: one message naming what was looked for and where; the window can
    // still be shown, with every button of its player off.
    void missingVideoReportedOnce()
    {
        PageBookFixture fx;
        fx.start();
        QCOMPARE(fx.messages.size(), 1);
        QCOMPARE(fx.messages.first(),
                 QString("Не найден видеофайл D:\\Dizezudaver\\Ruzudizedod.avi: папки Dizezudaver с файлом "
                         "Ruzudizedod.avi нет ни на съёмных носителях, ни в папке программы %1")
                     .arg(QDir::toNativeSeparators(fx.folder())));
        Form3->BitBtn1Click();
        Form1->menuItem("N62")->trigger();
        QVERIFY(Form6->isVisible());
        QCOMPARE(enabledButtons(), QString("000000000"));
        press(PlayerBar::Play);
        QCOMPARE(fx.messages.size(), 1);
    }

    // A video file the decoder refuses: one message with its full path, the bar goes off,
    // and the rest of the book goes on.
    void undecodableVideoIsReported()
    {
        PageBookFixture fx;
        fx.writeFile("Dizezudaver/Ruzudizedod.avi", QByteArray("RIFF this is no video at all").repeated(50));
        fx.start();
        Form3->BitBtn1Click();
        Form1->menuItem("N62")->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(fx.messages.size(), 1, 10000);
        QVERIFY2(fx.messages.first().startsWith("Не удалось воспроизвести файл: " +
                                                fx.path("Dizezudaver/Ruzudizedod.avi")),
                 qPrintable(fx.messages.first()));
        QTRY_COMPARE(enabledButtons(), QString("000000000"));
        QVERIFY(Form6->Panel1->frame().isNull());
        QVERIFY(Form1->isVisible());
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
