// The web-archive reader on archives as office suites, browsers and other tools write
// them: the page is found, its text comes back in its own charset and every picture
// comes back byte for byte, whatever the line ends and transfer encodings.

#include "app/error.h"
#include "web/archive/mhtarchive.h"
#include "web/archive/mhtwriter.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

using namespace plat;

namespace {

// The image is encoded in memory, so tests can compare the very bytes that went into an archive
// with those that come out, not just the pixels.
QByteArray picture(QColor colour, QSize size = QSize(24, 16), const char* format = "PNG")
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Only characters that windows-1251 has survive this, so sample text has to stay within that set
// to compare equal after decoding.
QByteArray cp1251(const QString& text)
{
    QStringEncoder encoder("windows-1251");
    return encoder.encode(text);
}

QString decoded(const MhtPart& part)
{
    // A part that names no charset is decoded as UTF-8.
    QStringDecoder decoder(part.charset.isEmpty() ? "utf-8" : part.charset.constData());
    return decoder.decode(part.data);
}

// A heading long enough that quoted-printable must cut its line, with '=' and a blank
// before the line end, both of which the encoding must escape.
const QString Heading = QStringLiteral("Глава 1. Предмет и основные понятия и задачи квалиметрии, "
                                       "или о том, как измерить качество = мера ");

// One row of readsEveryKind. An empty pictureId means the page refers to its picture by location;
// a filled one means a cid: reference. With namesStart the picture is written first and the start
// parameter has to point to the page.
struct ArchiveKind
{
    QByteArray lineEnd;
    MhtEncoding pageEncoding;
    MhtEncoding pictureEncoding;
    QByteArray charset;
    QString pageLocation;
    QString pictureLocation;
    QString pictureId;
    bool namesStart;
};

} // namespace

// Lets the struct travel in a QVariant, which addColumn and QFETCH need. The macro has to stand at
// global scope, after the type is complete.
Q_DECLARE_METATYPE(ArchiveKind)

class TestMhtReader : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    void readsEveryKind_data()
    {
        QTest::addColumn<ArchiveKind>("kind");
        QTest::newRow("office: file:///C:/, quoted-printable, windows-1251")
            << ArchiveKind{"\r\n",
                           MhtEncoding::QuotedPrintable,
                           MhtEncoding::Base64,
                           "windows-1251",
                           "file:///C:/1C7A2D4D/Gl1.htm",
                           "file:///C:/1C7A2D4D/Gl1.files/image001.png",
                           {},
                           false};
        QTest::newRow("browser: http, base64, utf-8")
            << ArchiveKind{"\r\n",
                           MhtEncoding::Base64,
                           MhtEncoding::Base64,
                           "utf-8",
                           "http://kvalimetr.example/book/gl1.html",
                           "http://kvalimetr.example/book/img/p1.png",
                           {},
                           false};
        QTest::newRow("LF only") << ArchiveKind{"\n",
                                                MhtEncoding::QuotedPrintable,
                                                MhtEncoding::Base64,
                                                "windows-1251",
                                                "file:///C:/book/Gl1.htm",
                                                "file:///C:/book/Gl1.files/image001.png",
                                                {},
                                                false};
        // Neither part has a location here, so the page can be found only through the start
        // parameter and the picture only through its content id.
        QTest::newRow("cid references, start parameter, 8bit page") << ArchiveKind{
            "\r\n", MhtEncoding::EightBit, MhtEncoding::Base64, "utf-8", {}, {}, "image001.png@01D9.4F1E",
            true};
    }

    void readsEveryKind()
    {
        QFETCH(ArchiveKind, kind);
        // The two blanks before the line end in the paragraph are deliberate: quoted-printable has
        // to escape a blank there or it may be lost.
        const QString html =
            QStringLiteral("<html><head><title>%1</title></head>\n<body><h1>%1</h1>\n<p>Текст главы.  \n"
                           "<img src=\"%2\"></p></body></html>\n")
                .arg(Heading, kind.pictureId.isEmpty() ? kind.pictureLocation : "cid:" + kind.pictureId);
        // The bytes must agree with the charset the part declares, since the writer is handed data
        // that is already encoded.
        const QByteArray page = kind.charset == "windows-1251" ? cp1251(html) : html.toUtf8();
        const QByteArray png = picture(Qt::magenta);

        MhtOutputPart root{
            "text/html", kind.charset,     kind.pageLocation, kind.namesStart ? "page@book" : QString(),
            page,        kind.pageEncoding};
        MhtOutputPart image{"image/png", {}, kind.pictureLocation, kind.pictureId, png, kind.pictureEncoding};
        MhtWriteOptions options;
        options.lineEnd = kind.lineEnd;
        if (kind.namesStart) options.start = "page@book";
        // Puts non-ASCII text into a header as well, in addition to the page body.
        options.subject = Heading;
        // The page need not come first: the start parameter is what names it then.
        const QByteArray bytes = writeMht(kind.namesStart ? QList{image, root} : QList{root, image}, options);
        // The page itself has only LF, so a CR found here could come only from the writer using
        // the wrong line end.
        if (kind.lineEnd == "\n") QVERIFY(!bytes.contains('\r'));

        const MhtArchive archive = MhtArchive::parse(bytes, "test.mht");
        // Exactly the two written parts must come back; text around the boundaries must not turn
        // into a part of its own.
        QCOMPARE(archive.parts().size(), 2);
        const MhtPart& read = archive.root();
        QCOMPARE(read.mimeType, QByteArray("text/html"));
        QCOMPARE(read.charset, kind.charset);
        QCOMPARE(read.location, kind.pageLocation);
        // Line ends inside the page may come back as the archive's; the text may not change.
        QString text = decoded(read);
        // The writer may turn the page's LF into the archive's CR LF, so both are brought to LF
        // before the strict comparison.
        text.replace("\r\n", "\n");
        QCOMPARE(text, html);

        // A relative or absolute reference is looked up by normalised path, a cid: reference by
        // content id. Both lookups return an index into parts(), or -1 when nothing fits.
        const int pictureIndex = kind.pictureId.isEmpty()
                                     ? archive.findPath(mhtLocationPath(kind.pictureLocation))
                                     : archive.findContentId(kind.pictureId);
        QVERIFY(pictureIndex >= 0);
        QVERIFY(pictureIndex != archive.rootIndex());
        QCOMPARE(archive.parts().at(pictureIndex).mimeType, QByteArray("image/png"));
        // Pictures get no allowance for line ends: one changed byte fails the test.
        QCOMPARE(archive.parts().at(pictureIndex).data, png);
    }

    // Written by hand the way an office suite saves a page as a single-file web page:
    // a preamble, folded header lines, soft line breaks and =XX escapes in the page.
    void readsHandWrittenOfficeArchive()
    {
        const QByteArray gif =
            QByteArray::fromBase64("R0lGODlhAQABAIAAAP8AAP///yH5BAAAAAAALAAAAAABAAEAAAICRAEAOw==");
        // A delimiter line is the boundary value with two more dashes in front, and the last one
        // also ends in two dashes. The line break just before a delimiter belongs to it, so of the
        // two after </html> only one remains in the page.
        QByteArray bytes =
            "MIME-Version: 1.0\r\n"
            "Content-Type: multipart/related; boundary=\"----=_NextPart_01D9A1B2.C3D4E5F0\"\r\n"
            "\r\n"
            "This document is a Single File Web Page, also known as a Web Archive file.\r\n"
            "\r\n"
            "------=_NextPart_01D9A1B2.C3D4E5F0\r\n"
            "Content-Location: file:///C:/ABCD1234/Og.htm\r\n"
            "Content-Transfer-Encoding: quoted-printable\r\n"
            "Content-Type: text/html; charset=\"windows-1251\"\r\n"
            "\r\n"
            "<html><head><meta http-equiv=3DContent-Type content=3D\"text/html; charset=3D=\r\n"
            "windows-1251\"></head><body><h1>=CE=E3=EB=E0=E2=EB=E5=ED=E8=E5</h1>\r\n"
            "<img src=3D\"Og.files/image001.gif\"></body></html>\r\n"
            "\r\n"
            "------=_NextPart_01D9A1B2.C3D4E5F0\r\n"
            "Content-Location: file:///C:/ABCD1234/Og.files/image001.gif\r\n"
            "Content-Transfer-Encoding: base64\r\n"
            "Content-Type: image/gif\r\n"
            "\r\n" +
            gif.toBase64() +
            "\r\n\r\n"
            "------=_NextPart_01D9A1B2.C3D4E5F0--\r\n";
        const MhtArchive archive = MhtArchive::parse(bytes, "Og.mht");
        // Nothing in the headers names the main page, so the first part is taken.
        QCOMPARE(archive.rootIndex(), 0);
        // In "charset=3D=" the =3D is an equals sign and the final '=' joins the next line, giving
        // charset=windows-1251. The =CE=E3 bytes are windows-1251 letters, the start of
        // "Оглавление".
        QCOMPARE(
            decoded(archive.root()),
            QString(
                "<html><head><meta http-equiv=Content-Type content=\"text/html; charset=windows-1251\">"
                "</head><body><h1>Оглавление</h1>\r\n<img src=\"Og.files/image001.gif\"></body></html>\r\n"));
        // The page's relative reference, resolved against its location, finds the picture.
        const int index = archive.findPath(mhtLocationPath("Og.files/image001.gif", archive.root().location));
        // The reference replaces the last segment of the page's location: Og.htm gives way to
        // Og.files/image001.gif in the same folder.
        QCOMPARE(index, 1);
        QCOMPARE(archive.parts().at(1).data, gif);
        QCOMPARE(archive.partPath(1), QString("/file/-/C:/ABCD1234/Og.files/image001.gif"));
    }

    // A path has the form /scheme/host/rest, with "-" standing for a scheme or host that is
    // absent. Both sides of a lookup go through this form, so spellings of one address have to end
    // up equal.
    void locationPaths_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("path");
        QTest::newRow("office page") << "file:///C:/ABCD/Doc1.htm"
                                     << ""
                                     << "/file/-/C:/ABCD/Doc1.htm";
        // The host is lowered to site.example, while the query stays part of the path, so
        // p.gif?v=2 and p.gif remain different pictures.
        QTest::newRow("browser picture with query") << "http://Site.example/img/p.gif?v=2"
                                                    << ""
                                                    << "/http/site.example/img/p.gif?v=2";
        QTest::newRow("relative to the page") << "Doc1.files/image001.jpg"
                                              << "file:///C:/ABCD/Doc1.htm"
                                              << "/file/-/C:/ABCD/Doc1.files/image001.jpg";
        // A drive letter is not mistaken for a scheme: the path becomes a file address and its
        // backslashes become slashes.
        QTest::newRow("backslashes, no scheme") << "C:\\ABCD\\pic.jpg"
                                                << ""
                                                << "/file/-/C:/ABCD/pic.jpg";
        // Percent escapes are decoded, so an escaped address and one with a real blank give the
        // same path.
        QTest::newRow("escaped space") << "file:///C:/My%20Docs/a.htm"
                                       << ""
                                       << "/file/-/C:/My Docs/a.htm";
        QTest::newRow("relative, no base") << "pic.gif"
                                           << ""
                                           << "/-/-/pic.gif";
        // An empty location stays empty even with a base. Resolving it would yield the base
        // address itself and make a part without a location look like the page.
        QTest::newRow("empty") << ""
                               << "http://site/"
                               << "";
    }

    void locationPaths()
    {
        QFETCH(QString, location);
        QFETCH(QString, base);
        QFETCH(QString, path);
        QCOMPARE(mhtLocationPath(location, base), path);
    }

    // A reference that differs in letter case, one from the site root, and a file name
    // that two parts share (which must not pick one of them at random).
    void findsPartsByPath()
    {
        // The order matters, since the checks below use positions in this list: 0 is the page, 1
        // the logo, 2 and 3 the two dot.png files, 4 the style sheet.
        const QList<MhtOutputPart> parts{
            {"text/html",
             "utf-8",
             "http://site/book/page.html",
             {},
             "<p>x</p>",
             MhtEncoding::QuotedPrintable},
            {"image/png", {}, "http://site/book/img/Logo.png", {}, picture(Qt::red), MhtEncoding::Base64},
            {"image/png", {}, "http://site/book/a/dot.png", {}, picture(Qt::green), MhtEncoding::Base64},
            {"image/png", {}, "http://site/book/b/dot.png", {}, picture(Qt::blue), MhtEncoding::Base64},
            {"text/css", {}, {}, "style@x", "p{}", MhtEncoding::QuotedPrintable},
        };
        const MhtArchive archive = MhtArchive::parse(writeMht(parts), "site.mht");
        QCOMPARE(archive.findPath("/http/site/book/img/Logo.png"), 1);
        QCOMPARE(archive.findPath("/http/site/book/IMG/logo.PNG"), 1);
        // No part has this exact path, as "book" is missing from it, yet the only Logo.png is
        // found. Passing false as the second argument turns this looser search off, and the next
        // check gets -1.
        QCOMPARE(archive.findPath("/http/site/img/Logo.png"), 1);
        QCOMPARE(archive.findPath("/http/site/img/Logo.png", false), -1);
        // An exact path wins even though another part has the same file name.
        QCOMPARE(archive.findPath("/http/site/book/b/dot.png"), 3);
        // Two parts are called dot.png and neither is in folder c, so the answer is -1 and not a
        // guess between them.
        QCOMPARE(archive.findPath("/http/site/c/dot.png"), -1);
        QCOMPARE(archive.findPath("/http/site/book/none.png"), -1);
        // Angle brackets and letter case do not matter in a content id: <STYLE@x> finds "style@x".
        QCOMPARE(archive.findContentId("<STYLE@x>"), 4);
        // A part without a location still gets a path, made from its index, so it can be
        // addressed.
        QCOMPARE(archive.partPath(4), QString("/-/part/4"));
    }

    void refusesWhatIsNoArchive_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a page saved as .mht")
            << QByteArray("<html><body><p>Просто страница</p></body></html>") << "нет заголовков MIME";
        QTest::newRow("empty file") << QByteArray() << "нет заголовков MIME";
        // This one does have a header, so it gets past the first check and is refused for the
        // missing Content-Type instead.
        QTest::newRow("plain text") << QByteArray("Subject: note\r\n\r\nhello")
                                    << "нет заголовка Content-Type";
    }

    void refusesWhatIsNoArchive()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        // All rows reuse this path. Opening with WriteOnly truncates the file, so nothing of the
        // previous row is left behind.
        const QString path = m_dir.filePath("broken.mht");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // Closing flushes the bytes; the reader opens the file by path and could otherwise see it
        // empty.
        file.close();
        try {
            MhtArchive::read(path);
            // Reached only when read did not throw. Without it, a file wrongly accepted would let
            // the test pass.
            QFAIL("a file that is no archive was read as one");
        } catch (const Error& e) {
            // The whole message is compared, so a change to its wording, or to the reasons in the
            // table, has to be made here too.
            QCOMPARE(e.message(), QString("Файл %1 не является веб-архивом: %2").arg(path, reason));
        }
    }

    void missingFileNamesItsPath()
    {
        // The folder "нет" is not created, so the file is missing together with its folder.
        const QString path = m_dir.filePath("нет/Gl1.mht");
        // This call proves that an exception is thrown. The try below would pass silently if
        // nothing were thrown, and serves only to compare the message.
        QVERIFY_THROWS_EXCEPTION(Error, MhtArchive::read(path));
        try {
            MhtArchive::read(path);
        } catch (const Error& e) {
            QCOMPARE(e.message(), QString("Не найден веб-архив: " + path));
        }
    }

    // The writer's quoted-printable: short lines, escapes where needed, and nothing lost.
    void quotedPrintableKeepsEveryByte()
    {
        // Puts the awkward cases together: a tab and a blank before CR LF, a blank before a bare
        // LF, a literal '=', and 200 characters with no break, which must be cut by soft line
        // breaks.
        QByteArray text = cp1251(Heading) + "\t \r\nline with = and trailing blank \n" + QByteArray(200, 'x');
        // CR and LF are left out because they would count as line ends and be normalised; the
        // other 254 byte values have to survive.
        for (int c = 0; c < 256; ++c)
            if (c != '\r' && c != '\n') text += char(c);
        const QByteArray encoded = quotedPrintable(text, "\r\n");
        // Splitting at LF leaves the CR on each line, so the limit of 76 characters becomes 77 and
        // trailing blanks are looked for in front of the CR.
        for (const QByteArray& line : encoded.split('\n')) {
            QVERIFY2(line.size() <= 77, line.constData()); // 76 and the CR
            QVERIFY(!line.endsWith(" \r") && !line.endsWith("\t\r"));
        }
        const MhtArchive archive = MhtArchive::parse(
            writeMht(
                {{"text/plain", "windows-1251", "file:///C:/a.txt", {}, text, MhtEncoding::QuotedPrintable}}),
            "qp.mht");
        QByteArray back = archive.root().data;
        back.replace("\r\n", "\n");
        // The sample mixes CR LF and bare LF, and the archive may return either as CR LF, so both
        // sides are reduced to LF.
        text.replace("\r\n", "\n");
        // Only the length of the original is compared, which tolerates a line end added after the
        // last byte but not a lost or changed one.
        QCOMPARE(back.left(text.size()), text);
    }
};

QTEST_MAIN(TestMhtReader)
#include "tst_web_mhtreader.moc"
