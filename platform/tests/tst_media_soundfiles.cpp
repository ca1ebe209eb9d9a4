// The sound file writers checked by the same decoders the programs play through:
// a WAV decodes back to exactly the samples written, and a MIDI melody lasts as long
// as its notes say whatever tempo the file carries.

#include "app/error.h"
#include "media/soundfiles.h"

#include <QAudioBuffer>
#include <QAudioDecoder>
#include <QAudioOutput>
#include <QMediaPlayer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace plat;

class TestMediaSoundFiles : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path(const QString& name) const { return m_dir.filePath(name); }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void wavDecodesToWrittenSamples_data()
    {
        QTest::addColumn<int>("rate");
        QTest::newRow("8 kHz") << 8000;
        QTest::newRow("22 kHz") << 22050;
        QTest::newRow("44 kHz") << 44100;
    }

    void wavDecodesToWrittenSamples()
    {
        QFETCH(int, rate);
        // A 440 Hz tone, a rest and a quieter 880 Hz tone.
        const QVector<qint16> written = melodySamples({{69, 500, 127}, {-1, 100}, {81, 250, 64}}, rate);
        QCOMPARE(written.size(), qsizetype(rate * 85 / 100));
        const QString file = path(QString("tone-%1.wav").arg(rate));
        writeWav(file, written, rate);

        QAudioDecoder decoder;
        decoder.setSource(QUrl::fromLocalFile(file));
        QVector<qint16> decoded;
        QAudioFormat format;
        connect(&decoder, &QAudioDecoder::bufferReady, this, [&] {
            const QAudioBuffer buffer = decoder.read();
            format = buffer.format();
            const qint16* data = buffer.constData<qint16>();
            decoded.append(QVector<qint16>(data, data + buffer.frameCount() * format.channelCount()));
        });
        QSignalSpy done(&decoder, &QAudioDecoder::finished);
        QSignalSpy error(&decoder, qOverload<QAudioDecoder::Error>(&QAudioDecoder::error));
        decoder.start();
        QTRY_VERIFY_WITH_TIMEOUT(!done.isEmpty() || !error.isEmpty(), 10000);
        QVERIFY2(error.isEmpty(), qPrintable(decoder.errorString()));

        QCOMPARE(format.sampleRate(), rate);
        QCOMPARE(format.channelCount(), 1);
        QCOMPARE(format.sampleFormat(), QAudioFormat::Int16);
        QCOMPARE(decoded, written);

        // The first half second is the 440 Hz tone: about 440 sign changes, none in the rest.
        int crossings = 0;
        for (int i = 1; i < rate / 2; ++i)
            crossings += (decoded[i - 1] < 0) != (decoded[i] < 0);
        QVERIFY2(qAbs(crossings - 440) <= 4, qPrintable(QString::number(crossings)));
        for (int i = rate / 2 + 10; i < rate * 6 / 10; ++i)
            QCOMPARE(decoded[i], qint16(0));
    }

    void midiLastsAsLongAsItsNotes_data()
    {
        QTest::addColumn<int>("tempo");
        QTest::newRow("slow") << 60;
        QTest::newRow("usual") << 120;
        QTest::newRow("fast") << 200;
    }

    // 0.1 s rest, four notes of 1.7 s in all, a 0.2 s rest at the end: 2 s.
    void midiLastsAsLongAsItsNotes()
    {
        QFETCH(int, tempo);
        const QString file = path(QString("melody-%1.mid").arg(tempo));
        writeMidi(file, {{-1, 100}, {60, 400}, {62, 400}, {64, 300, 50}, {-1, 0}, {67, 600}, {-1, 200}}, 73,
                  tempo);

        QMediaPlayer player;
        QAudioOutput output; // without an output the pipeline refuses a synthesised stream
        player.setAudioOutput(&output);
        QSignalSpy error(&player, &QMediaPlayer::errorOccurred);
        player.setSource(QUrl::fromLocalFile(file));
        QTRY_VERIFY_WITH_TIMEOUT(player.duration() > 0 || !error.isEmpty(), 10000);
        QVERIFY2(error.isEmpty(), qPrintable(player.errorString()));
        QVERIFY2(qAbs(player.duration() - 2000) <= 20, qPrintable(QString::number(player.duration())));
    }

    void unwritablePlaceThrows()
    {
        const QString file = path("no-such-folder/tone.wav");
        try {
            writeWav(file, toneSamples(440, 100));
            QFAIL("a file was written into a missing folder");
        } catch (const Error& e) {
            QVERIFY2(e.message().startsWith("Не удалось записать файл: " + file), qPrintable(e.message()));
        }
        QVERIFY_THROWS_EXCEPTION(Error, writeMidi(path("no-such-folder/tune.mid"), {{60, 100}}));
    }
};

QTEST_MAIN(TestMediaSoundFiles)
#include "tst_media_soundfiles.moc"
