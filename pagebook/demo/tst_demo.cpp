// Checks the demo book folder as the viewer will meet it: every page the catalogue names
// is there with its heading and pictures that resolve inside the archive, every kind of
// archive is among them, the picture and the video open, and a second run of the
// generator changes nothing.

#include "demobook.h"

#include "app/error.h"
#include "media/videoplayer.h"
#include "media/pictures.h"
#include "web/archive/mhtarchive.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTextDocumentFragment>
#include <QtTest>

using catalogue::Edition;

namespace {

// Decodes the part with the charset its own header names, so windows-1251 and UTF-8 pages can be
// compared with the same captions; a part that names no charset is read as UTF-8.
QString pageText(const plat::MhtPart& part)
{
    QStringDecoder decoder(part.charset.isEmpty() ? "utf-8" : part.charset.constData());
    return decoder.decode(part.data);
}

// Name and checksum of every file under the folder.
QMap<QString, QByteArray> snapshot(const QString& folder)
{
    // The map is sorted by name, so two snapshots compare equal whatever order the directory is
    // walked in.
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        // The key is relative to the folder, so a file is identified by its place in the book,
        // subfolder included.
        files.insert(QDir(folder).relativeFilePath(path),
                     QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1));
    }
    return files;
}

// Runs the built generator as a separate process, waiting up to two minutes, and returns its exit
// code. The output, if asked for, is standard error followed by standard output, read as UTF-8.
int runGenerator(const QStringList& args, QString* output = nullptr)
{
    QProcess process;
    process.start(QStringLiteral(PAGEBOOK_DEMO), args);
    process.waitForFinished(120000);
    if (output) *output = QString::fromUtf8(process.readAllStandardError() + process.readAllStandardOutput());
    return process.exitCode();
}

} // namespace

// Both books are written once, in initTestCase, and the tests of their contents only read them.
// The tests that run the generator do not touch these folders, so the order of the tests does not
// matter.
class TestDemoBook : public QObject
{
    Q_OBJECT

    QTemporaryDir m_full;
    QTemporaryDir m_short;

    // Returns a reference, so the paths are kept in static strings that outlive the call; both are
    // set again on each call.
    const QString& folder(Edition edition) const
    {
        static QString full, shortOne;
        full = m_full.path();
        shortOne = m_short.path();
        return edition == Edition::Full ? full : shortOne;
    }

private Q_SLOTS:
    // Qt Test runs this slot before the other tests, which rely on both folders being filled.
    void initTestCase()
    {
        demo::writeBook(m_full.path(), Edition::Full);
        demo::writeBook(m_short.path(), Edition::Short);
    }

    void everyPageWithHeadingAndPictures_data()
    {
        // The edition travels as an int, a type Qt Test can already store, and is cast back to
        // Edition where it is used.
        QTest::addColumn<int>("edition");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("heading");
        for (Edition edition : {Edition::Full, Edition::Short}) {
            const char* tag = edition == Edition::Full ? "full" : "short";
            // The start page gets its own row because its expected heading is the book title, not
            // a menu caption. The edition's tag in front keeps row names apart when both editions
            // hold the same page.
            QTest::addRow("%s %s", tag, catalogue::StartPage) << int(edition) << QString(catalogue::StartPage)
                                                              << QString("Электронный учебник \"Velnoras\"");
            for (const catalogue::Item& item : catalogue::items(edition)) {
                // Only archives can be read by the test below, so Test.html gets no row here;
                // editionFiles checks that it is present.
                if (item.command != catalogue::Command::OpenPage || !item.page.endsWith(".mht")) continue;
                QTest::addRow("%s %s", tag, qPrintable(item.page))
                    << int(edition) << item.page << item.caption;
            }
        }
    }

    // The page shows the caption its menu item has, and every picture it refers to is a
    // part of the archive that decodes as a picture.
    void everyPageWithHeadingAndPictures()
    {
        QFETCH(int, edition);
        QFETCH(QString, page);
        QFETCH(QString, heading);
        const plat::MhtArchive archive =
            plat::MhtArchive::read(QDir(folder(Edition(edition))).filePath(page));
        const QString html = pageText(archive.root());
        // Converting to plain text drops the tags and resolves entities, so the caption is looked
        // for as a reader sees it.
        const QString text = QTextDocumentFragment::fromHtml(html).toPlainText();
        QVERIFY2(text.contains(heading), qPrintable(text.left(200)));

        // Captures the address from a double-quoted src; [^>]* keeps the match inside one img tag.
        static const QRegularExpression source(QStringLiteral("<img [^>]*src=\"([^\"]+)\""));
        int pictures = 0;
        for (auto match = source.globalMatch(html); match.hasNext();) {
            const QString ref = match.next().captured(1);
            // A reference such as "cid:abc" is looked up by the content id "abc", the four
            // characters of the prefix being dropped. Other references are resolved against the
            // root part's location and looked up by path.
            const int index =
                ref.startsWith("cid:")
                    ? archive.findContentId(ref.mid(4))
                    : archive.findPath(plat::mhtLocationPath(ref, archive.root().location), false);
            QVERIFY2(index >= 0, qPrintable(ref));
            // QImage::fromData gives a null image for bytes it cannot decode, so a part that
            // exists but holds no picture fails too.
            QVERIFY2(!QImage::fromData(archive.parts().at(index).data).isNull(), qPrintable(ref));
            ++pictures;
        }
        // Without this, a page in which the expression matched nothing would pass the loop
        // unchecked.
        QVERIFY(pictures >= 1);
    }

    // The book holds archives the way each kind of writer makes them.
    void everyKindOfArchive()
    {
        // The checks are independent, so one archive may raise several counters: an office archive
        // with bare LF line ends counts as both office and lfOnly.
        int office = 0, lfOnly = 0, browser = 0, contentId = 0;
        for (const QString& page : catalogue::pageFiles(Edition::Full)) {
            if (!page.endsWith(".mht")) continue;
            QFile file(QDir(m_full.path()).filePath(page));
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            if (bytes.contains("Content-Location: file:///C:/") && bytes.contains("quoted-printable") &&
                bytes.contains("charset=\"windows-1251\""))
                ++office;
            if (!bytes.contains('\r')) ++lfOnly;
            // The two headers must stand on adjacent lines joined by CR LF, so an archive with
            // bare LF line ends is not counted here.
            if (bytes.contains("Content-Location: http://") &&
                bytes.contains("charset=\"utf-8\"\r\n"
                               "Content-Transfer-Encoding: base64"))
                ++browser;
            if (bytes.contains("cid:")) ++contentId;
        }
        QVERIFY(office >= 5);
        QVERIFY(lfOnly >= 5);
        QVERIFY(browser >= 5);
        QVERIFY(contentId >= 5);
    }

    void editionFiles_data()
    {
        QTest::addColumn<int>("edition");
        QTest::addColumn<bool>("full");
        QTest::newRow("full") << int(Edition::Full) << true;
        QTest::newRow("short") << int(Edition::Short) << false;
    }

    // The short edition's book has no knowledge check, no user guide and no video.
    void editionFiles()
    {
        QFETCH(int, edition);
        QFETCH(bool, full);
        const QDir dir(folder(Edition(edition)));
        // The two pages between 49 and 47 are Test.html and ruc.mht, whose presence is checked
        // below.
        QCOMPARE(catalogue::pageFiles(Edition(edition)).size(), full ? 49 : 47);
        for (const QString& page : catalogue::pageFiles(Edition(edition)))
            QVERIFY2(dir.exists(page), qPrintable(page));
        QCOMPARE(dir.exists("Test.html"), full);
        QCOMPARE(dir.exists("ruc.mht"), full);
        QCOMPARE(dir.exists("Dizezudaver/Ruzudizedod.avi"), full);
        QCOMPARE(plat::loadPicture(dir.filePath("run.bmp")).size(), QSize(529, 337));
    }

    // The video plays through the same player the video window uses, and is as long as made.
    void videoPlays()
    {
        plat::VideoPlayer player;
        player.setReportErrors(false);
        plat::VideoSurface surface;
        player.setSurface(&surface);
        QSignalSpy failed(&player, &plat::VideoPlayer::failed);
        player.open(QDir(m_full.path()).filePath("Dizezudaver/Ruzudizedod.avi"));
        // The macro runs the event loop while it waits, which lets the player report that it is
        // ready.
        QTRY_VERIFY_WITH_TIMEOUT(player.isReady(), 10000);
        // Durations are in milliseconds: 10 seconds give 10000, and a value strictly between 9800
        // and 10200 passes.
        QVERIFY(qAbs(player.duration() - demo::VideoSeconds * 1000) < 200);
        player.play();
        // Waiting for the position to pass half a second shows that playback really advances, and
        // gives the surface time to receive a frame.
        QTRY_VERIFY_WITH_TIMEOUT(player.position() > 500, 10000);
        QVERIFY(player.isPlaying());
        QVERIFY(!surface.frame().isNull());
        // value() yields an empty default for a missing entry, so the message can be built even
        // when no failure was recorded.
        QVERIFY2(failed.isEmpty(), qPrintable(failed.value(0).value(0).toString()));
        player.close();
    }

    // The generator as ./run.sh uses it: a second run over the folder changes nothing.
    void generatorRunsTwiceAlike()
    {
        QTemporaryDir dir;
        // The target does not exist yet and has a Cyrillic name, so the run also covers creating
        // the folder and passing a non-ASCII path.
        const QString target = dir.filePath("книга");
        QString output;
        QCOMPARE(runGenerator({"--short", target}, &output), 0);
        const auto first = snapshot(target);
        // The 47 pages of the short edition and run.bmp; there is no video to count.
        QCOMPARE(first.size(), 47 + 1);
        // The option now follows the folder, so this run also shows that the order of arguments
        // does not matter.
        QCOMPARE(runGenerator({target, "--short"}), 0);
        QCOMPARE(snapshot(target), first);
    }

    void generatorUsage()
    {
        QString output;
        // No arguments leave no folder, and below "--full" is not a known option, so two arguments
        // remain; both cases end with the usage text and status 2.
        QCOMPARE(runGenerator({}, &output), 2);
        QVERIFY(output.contains("pagebook-demo [--short] <папка>"));
        QCOMPARE(runGenerator({"--full", "x"}), 2);
    }
};

// The application object this macro creates is needed by writeBook, which initTestCase calls in
// this process.
QTEST_MAIN(TestDemoBook)
#include "tst_demo.moc"
