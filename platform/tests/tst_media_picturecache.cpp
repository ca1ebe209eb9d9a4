// The picture cache's bound: what it decodes ahead fits its byte limit, the pictures named
// first come first, and what is no longer named is let go.

#include "media/picturecache.h"

#include <QColor>
#include <QTemporaryDir>
#include <QTest>

using namespace plat;

// Checks how a bounded picture cache divides its work between decoding ahead and decoding on
// demand, using three plain-coloured PNG files written once before the tests. Each test prefetches
// a list of paths, waits until the cache is idle so that its counters and held bytes have settled,
// then compares them with expected sums. A later load shows through the counters whether the
// picture had been decoded ahead. The tests share the files and their measured size, but each
// builds its own cache.
class TestMediaPictureCache : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    qint64 m_pictureBytes = 0; // one picture held: decoded and its file

    QString path(const QString& name) const { return m_dir.filePath(name); }
    // What the pictures take held: decoded, and their files.
    qint64 held(const QString& names) const
    {
        qint64 bytes = 0;
        for (const QChar name : names)
            bytes += 100 * 100 * 4 + QFileInfo(path(QString(name) + ".png")).size();
        return bytes;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        for (const char* name : {"a.png", "b.png", "c.png"}) {
            QImage image(100, 100, QImage::Format_RGB32);
            image.fill(QColor(name[0] == 'a' ? Qt::red : name[0] == 'b' ? Qt::green : Qt::blue));
            QVERIFY(image.save(path(name), "PNG"));
        }
        // Measured on a.png and used for all three pictures; the slack in the cache limit covers
        // differences between the files.
        m_pictureBytes = 100 * 100 * 4 + QFileInfo(path("a.png")).size();
    }

    void boundedInTheOrderNamed_data()
    {
        QTest::addColumn<int>("room");        // for how many pictures
        QTest::addColumn<QString>("decoded"); // of a, b, c named in this order
        QTest::newRow("room for all") << 3 << "abc";
        QTest::newRow("room for two") << 2 << "ab";
        QTest::newRow("room for none") << 0 << "";
    }

    void boundedInTheOrderNamed()
    {
        QFETCH(int, room);
        QFETCH(QString, decoded);
        // The extra half picture absorbs small size differences without admitting another whole
        // picture: room 2 gives a limit of 2.5, so c is left out, and room 0 gives 0.5, so even a
        // is.
        PictureCache cache(room * m_pictureBytes + m_pictureBytes / 2);
        cache.prefetch({path("a.png"), path("b.png"), path("c.png")});
        cache.waitUntilIdle();
        QCOMPARE(cache.counts().decodedAhead, int(decoded.size()));
        QVERIFY(cache.heldBytes() <= room * m_pictureBytes + m_pictureBytes / 2);
        for (const QChar name : QStringLiteral("abc")) {
            // The counters add up over the cache's life, so a snapshot isolates what this one load
            // contributes.
            const PictureCache::Counts before = cache.counts();
            QCOMPARE(cache.load(path(QString(name) + ".png")).size(), QSize(100, 100));
            QCOMPARE(cache.counts().usedAhead - before.usedAhead, decoded.contains(name) ? 1 : 0);
        }
    }

    void letsGoOfWhatIsNoLongerNamed()
    {
        PictureCache cache;
        cache.prefetch({path("a.png"), path("b.png")});
        cache.waitUntilIdle();
        QCOMPARE(cache.heldBytes(), held("ab"));
        cache.prefetch({path("b.png"), path("c.png")});
        cache.waitUntilIdle();
        // Two from the first call plus c alone; decoding b again would make 4.
        QCOMPARE(cache.counts().decodedAhead, 3); // b was kept
        QCOMPARE(cache.heldBytes(), held("bc"));
        const PictureCache::Counts before = cache.counts();
        cache.load(path("a.png"));
        QCOMPARE(cache.counts().decodedOnDemand - before.decodedOnDemand, 1);
    }

    void offDecodesOnDemandOnly()
    {
        PictureCache cache;
        cache.setEnabled(false);
        cache.prefetch({path("a.png")});
        cache.waitUntilIdle();
        QCOMPARE(cache.heldBytes(), 0);
        QCOMPARE(cache.load(path("a.png")).pixelColor(50, 50), QColor(Qt::red));
        QCOMPARE(cache.counts().decodedAhead + cache.counts().usedAhead, 0);
    }
};

QTEST_GUILESS_MAIN(TestMediaPictureCache)
#include "tst_media_picturecache.moc"
