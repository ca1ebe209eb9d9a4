// The media player headless: files we write ourselves reach their end with no sound
// device, bad files are refused at open or reported through failed(), and the
// close / open / play sequence the programs use holds up.

#include "app/error.h"
#include "app/messages.h"
#include "media/mediaplayer.h"
#include "media/soundfiles.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace plat;

class TestMediaPlayer : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path(const QString& name) const { return m_dir.filePath(name); }

    static QList<Note> shortMelody() { return {{60, 150}, {-1, 50}, {64, 150}, {67, 200}}; }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        writeWav(path("tone.wav"), toneSamples(440, 300));
        writeMidi(path("melody.mid"), shortMelody());
        QFile bad(path("broken.wav"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("RIFF\x10\0\0\0WAVEjunk that is not a sound at all", 40);
    }

    void playsToTheEnd_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("lengthMs");
        QTest::newRow("wav") << "tone.wav" << 300;
        QTest::newRow("midi") << "melody.mid" << 550;
    }

    // Playback runs in real time even with no sound device, so a player that reports the
    // end without playing, or a restart that goes on from the middle, shows in the time.
    void playsToTheEnd()
    {
        QFETCH(QString, file);
        QFETCH(int, lengthMs);
        const int atLeast = lengthMs * 8 / 10;
        MediaPlayer player;
        player.setReportErrors(false);
        QSignalSpy finished(&player, &MediaPlayer::finished);
        QSignalSpy failed(&player, &MediaPlayer::failed);
        player.setFileName(path(file));
        player.open();
        QVERIFY(player.isOpen());

        QElapsedTimer clock;
        clock.start();
        player.play();
        QTRY_VERIFY(player.isPlaying());
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 8000);
        QVERIFY2(clock.elapsed() >= atLeast, qPrintable(QString::number(clock.elapsed())));

        // Played again half-way through: the second play() starts from the beginning.
        player.play();
        QTest::qWait(lengthMs / 2);
        clock.restart();
        player.play();
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 8000);
        QVERIFY2(clock.elapsed() >= atLeast, qPrintable(QString::number(clock.elapsed())));
        QTest::qWait(100);
        QCOMPARE(finished.count(), 2);

        QVERIFY2(failed.isEmpty(), qPrintable(failed.value(0).value(0).toString()));
        player.close();
        QVERIFY(!player.isOpen());
    }

    void missingFileThrows()
    {
        MediaPlayer player;
        player.setFileName(path("nowhere/absent.wav"));
        try {
            player.open();
            QFAIL("open() accepted a missing file");
        } catch (const Error& e) {
            QCOMPARE(e.message(), QString("Не найден звуковой файл: " + path("nowhere/absent.wav")));
        }
        QVERIFY(!player.isOpen());
        QVERIFY_THROWS_EXCEPTION(Error, player.play());
    }

    void brokenFileReportsFailure_data()
    {
        QTest::addColumn<bool>("reportErrors");
        QTest::newRow("with error box") << true;
        QTest::newRow("quiet") << false;
    }

    // Refused once, through failed() and (unless turned off) the error box; never "finished".
    void brokenFileReportsFailure()
    {
        QFETCH(bool, reportErrors);
        QStringList boxes;
        setMessageHook([&](const MessageRequest& request) {
            boxes << request.text;
            return QMessageBox::Ok;
        });
        MediaPlayer player;
        player.setReportErrors(reportErrors);
        QSignalSpy finished(&player, &MediaPlayer::finished);
        QSignalSpy failed(&player, &MediaPlayer::failed);
        player.setFileName(path("broken.wav"));
        player.open(); // only the decoder can tell, later
        player.play();
        QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 8000);
        const QString message = failed.at(0).at(0).toString();
        QVERIFY2(message.startsWith("Не удалось воспроизвести файл: " + path("broken.wav")),
                 qPrintable(message));
        QTest::qWait(200);
        setMessageHook({});
        QCOMPARE(failed.count(), 1);
        QCOMPARE(finished.count(), 0);
        QCOMPARE(boxes, reportErrors ? QStringList{message} : QStringList{});
    }

    // Closing twice, closing an unopened player, and reopening another file after a close.
    // A lesson sets a new sound on every frame, often while the last one is still being
    // prepared; that must never hang the program.
    void rapidReopening()
    {
        MediaPlayer player;
        player.setReportErrors(false);
        QSignalSpy failed(&player, &MediaPlayer::failed);
        for (int i = 0; i < 60; ++i) {
            player.close();
            player.setFileName(path(i % 2 ? "tone.wav" : "melody.mid"));
            player.open();
            player.play();
            if (i % 3 == 0)
                QCoreApplication::processEvents();
        }
        QSignalSpy finished(&player, &MediaPlayer::finished);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 8000);
        QVERIFY(failed.isEmpty());
    }

    void closeAndReopen()
    {
        MediaPlayer player;
        player.setReportErrors(false);
        player.close();
        player.setFileName(path("tone.wav"));
        player.open();
        player.play();
        player.close();
        player.close();
        QVERIFY(!player.isOpen());
        QVERIFY(!player.isPlaying());

        QSignalSpy finished(&player, &MediaPlayer::finished);
        player.setFileName(path("melody.mid"));
        player.open();
        player.play();
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 8000);
    }
};

QTEST_MAIN(TestMediaPlayer)
#include "tst_media_player.moc"
