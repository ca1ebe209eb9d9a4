// The real programs under an X display, driven as a screen reader drives them: pages of
// every kind of web archive are chosen from the menu, and each page's headings must read
// as written and its picture must be on the screen in its own colour (a picture that did
// not load shows as a broken-picture sign, never as the colour).

#include "fixture.h"

#include "tests/endtoend.h"
#include "web/archive/mhtwriter.h"

#include <QBuffer>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// One page described once and used twice: a write function turns it into an archive, and the test
// later compares the driver's report and the screenshot with the same values. The heading doubles
// as the key, since the "page:" steps name it and pageReport() looks it up, so pages of one run
// need different headings.
struct PageSpec
{
    QString file;
    // Goes into both the title and the h1, while the subheading is the h2. The list of headings
    // expected from a page is therefore these two, in this order.
    QString heading;
    QString subheading;
    QColor colour;
};

// A picture of one flat colour, so a single pixel from its middle is enough to recognise it on the
// screen. The width of 220 is checked again in archivesOfEveryKindShowTextAndPictures() and has to
// change there too.
QByteArray png(QColor colour)
{
    QImage image(220, 120, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The format is named because a buffer has no file name whose ending could tell it.
    image.save(&buffer, "PNG");
    return bytes;
}

// The caller has to encode the result in the same charset it passes here, and pictureRef has to
// lead to the name under which the archive stores the picture.
QString html(const PageSpec& page, const QString& pictureRef, const QString& charset)
{
    // One arg() call with four strings fills the places in a single pass, so a percent sign inside
    // a heading is never taken for a place to fill.
    return QStringLiteral("<html><head><meta http-equiv=Content-Type content=\"text/html; charset=%1\">"
                          "<title>%2</title></head><body><h1>%2</h1><h2>%3</h2>"
                          "<p><img src=\"%4\" alt=\"Рисунок\"></p><p>Текст страницы.</p></body></html>")
        .arg(charset, page.heading, page.subheading, pictureRef);
}

// An office suite's archive: file:///C:/ locations, quoted-printable windows-1251.
void writeOffice(const QString& path, const PageSpec& page, const QByteArray& lineEnd)
{
    QStringEncoder cp1251("windows-1251");
    plat::MhtWriteOptions options;
    // The same archive is written once with CR LF and once with a lone LF, so only the line ends
    // differ between the two office pages.
    options.lineEnd = lineEnd;
    plat::writeMhtFile(path,
                       {{"text/html",
                         "windows-1251",
                         "file:///C:/0A1B/page.htm",
                         {},
                         cp1251.encode(html(page, "page.files/image001.png", "windows-1251")),
                         plat::MhtEncoding::QuotedPrintable},
                        {"image/png",
                         {},
                         "file:///C:/0A1B/page.files/image001.png",
                         {},
                         png(page.colour),
                         plat::MhtEncoding::Base64}},
                       options);
}

// A browser's archive: http locations, absolute references, base64 UTF-8.
void writeBrowser(const QString& path, const PageSpec& page)
{
    plat::MhtWriteOptions options;
    // The same address as the location of the HTML part below; change both together.
    options.snapshotLocation = "http://velnoras.example/w1.html";
    // The reference in the page and the location of the picture part are the same absolute
    // address, letter for letter.
    plat::writeMhtFile(path,
                       {{"text/html",
                         "utf-8",
                         "http://velnoras.example/w1.html",
                         {},
                         html(page, "http://velnoras.example/img/p.png", "utf-8").toUtf8(),
                         plat::MhtEncoding::Base64},
                        {"image/png",
                         {},
                         "http://velnoras.example/img/p.png",
                         {},
                         png(page.colour),
                         plat::MhtEncoding::Base64}},
                       options);
}

// Pictures by cid:, the page named by the start parameter.
void writeContentId(const QString& path, const PageSpec& page)
{
    plat::MhtWriteOptions options;
    // Equals the content id of the HTML part. Neither part has a location here, so the ids are
    // their only names, and the picture is found by the id after "cid:".
    options.start = "page@e2e";
    plat::writeMhtFile(path,
                       {{"text/html",
                         "utf-8",
                         {},
                         "page@e2e",
                         html(page, "cid:picture@e2e", "utf-8").toUtf8(),
                         plat::MhtEncoding::QuotedPrintable},
                        {"image/png", {}, {}, "picture@e2e", png(page.colour), plat::MhtEncoding::Base64}},
                       options);
}

// Each channel may differ by 12 at most: for (200, 30, 160) a pixel of (188, 42, 160) passes and
// (187, 30, 160) does not. The colours of the four archive pages lie much further apart, so the
// picture of one page cannot pass for that of another.
bool colourNear(QColor a, QColor b)
{
    return qAbs(a.red() - b.red()) <= 12 && qAbs(a.green() - b.green()) <= 12 &&
           qAbs(a.blue() - b.blue()) <= 12;
}

} // namespace

// Each test fills a folder through the fixture, hands it to drive() with a list of steps and
// judges the JSON lines that come back. The programs run in processes of their own, so a test
// knows only what the driver reports and what the screenshots show.
class EndToEndTest : public QObject
{
    Q_OBJECT

    // Runs the driver over the program in the folder; returns its report lines.
    static QList<QJsonObject> drive(const QString& program, const QString& folder, const QString& shots,
                                    const QStringList& steps, const QString& settings = {})
    {
        QProcess driver;
        // A copy of this process's environment, so the display stays reachable while the additions
        // touch only the driver and what it starts.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
        // What the program remembers between runs, when the test looks at it.
        if (!settings.isEmpty()) env.insert("XDG_CONFIG_HOME", settings);
        driver.setProcessEnvironment(env);
        // dbus-run-session gives the command after "--" a session bus of its own, which ends with
        // it. Each step is a separate argument, so the spaces in a heading do not split it.
        driver.start(
            "dbus-run-session",
            QStringList{"--", endtoend::SystemPython, PAGEBOOK_ATSPI_SCRIPT, program, folder, shots} + steps);
        // After four minutes the driver is killed, but the lines it has printed so far are still
        // read, so the caller can see how far the run got.
        if (!driver.waitForFinished(240000)) driver.kill();
        QList<QJsonObject> lines;
        for (const QByteArray& line : driver.readAllStandardOutput().split('\n')) {
            // A line that is not JSON becomes an empty object, which pageReport() passes over
            // because it has no "page".
            if (!line.trimmed().isEmpty()) lines << QJsonDocument::fromJson(line).object();
        }
        // Only a warning: the verdict is left to the callers, which look at "running" in the last
        // line.
        if (driver.exitCode() != 0) qWarning("driver: %s", driver.readAllStandardError().constData());
        return lines;
    }

    // The earliest line with this heading wins when a page is visited twice. An empty object means
    // that the page was not reported.
    static QJsonObject pageReport(const QList<QJsonObject>& lines, const QString& heading)
    {
        for (const QJsonObject& line : lines) {
            if (line.value("page").toString() == heading) return line;
        }
        return {};
    }

private Q_SLOTS:
    void initTestCase()
    {
        // "import" is ImageMagick's: the driver takes its screenshots with it.
        const QString missing = endtoend::missing({"dbus-run-session", "import"}, true);
        // A skip in initTestCase() skips all the tests of the class.
        if (!missing.isEmpty()) QSKIP(qPrintable(missing));
    }

    // Every kind of archive, chosen from the menu of the full edition.
    void archivesOfEveryKindShowTextAndPictures()
    {
        PageBookFixture fx;
        // The order matters: the indexes below pair each row with the function that writes it and
        // with its place among the steps.
        const QList<PageSpec> pages{
            {"Doc1.mht", "Начальная страница", "Офисный архив, CR LF", QColor(200, 30, 160)},
            {"Gl1.mht", "Глава 1. Что такое квалиметрия?", "Офисный архив, только LF", QColor(30, 160, 60)},
            {"W1.mht", "Введение в управление качеством", "Архив браузера", QColor(20, 90, 210)},
            {"s5.mht", "Виды и методы измерений", "Рисунок по cid:", QColor(230, 150, 20)},
        };
        writeOffice(fx.path(pages[0].file), pages[0], "\r\n");
        writeOffice(fx.path(pages[1].file), pages[1], "\n");
        writeBrowser(fx.path(pages[2].file), pages[2]);
        writeContentId(fx.path(pages[3].file), pages[3]);
        fx.writeVideo();

        // The first page comes up after the entry screen, the other three through the menu, where
        // ">" separates the levels. Screenshots go into the book's own folder.
        const QList<QJsonObject> report =
            drive(PAGEBOOK_BINARY, fx.folder(), fx.folder(),
                  {"showing:Загрузочная форма", "press:Вход", "page:" + pages[0].heading,
                   "press:Раздел 1 - Ruzudizedod>Глава 1. Предмет и основные понятия и задачи>Что такое "
                   "квалиметрия?",
                   "page:" + pages[1].heading, "press:Раздел 2 - Управление качеством>Введение",
                   "page:" + pages[2].heading, "press:Основные схемы>Виды и методы измерений",
                   "page:" + pages[3].heading});
        // For an empty report value(-1) gives an empty object, so the message can still be built
        // where last() could not be called.
        QVERIFY2(!report.isEmpty() && report.last().value("running").toBool(),
                 qPrintable(QJsonDocument(report.value(report.size() - 1)).toJson()));

        for (const PageSpec& page : pages) {
            const QJsonObject shown = pageReport(report, page.heading);
            QVERIFY2(!shown.isEmpty(), qPrintable(page.file));
            // The whole list is compared, so a heading that is lost, added or decoded in the wrong
            // charset fails here.
            QCOMPARE(shown.value("headings").toVariant().toStringList(),
                     (QStringList{page.heading, page.subheading}));
            const QJsonArray pictures = shown.value("pictures").toArray();
            QCOMPARE(pictures.size(), 1);
            const QJsonObject picture = pictures.first().toObject();
            // The report holds the path of the screenshot, and the image is loaded from that file.
            const QImage screen(shown.value("screenshot").toString());
            QVERIFY(!screen.isNull());
            // The middle of the picture, well away from its edges: x 40 and width 220 give 150.
            const QPoint centre(picture.value("x").toInt() + picture.value("width").toInt() / 2,
                                picture.value("y").toInt() + picture.value("height").toInt() / 2);
            // Tells a picture that lies outside the screenshot from one in the wrong colour, and
            // keeps pixelColor() within the image.
            QVERIFY2(screen.rect().contains(centre), qPrintable(page.file));
            const QColor seen = screen.pixelColor(centre);
            QVERIFY2(colourNear(seen, page.colour),
                     qPrintable(QString("%1: %2 on screen, %3 in the picture")
                                    .arg(page.file, seen.name(), page.colour.name())));
            // The width painted by png(), so the picture stands at its natural size.
            QCOMPARE(picture.value("width").toInt(), 220);
        }
    }

    // Reading with real keys and mouse buttons: Alt+Left and Alt+Right, the mouse's side
    // buttons over the page, Ctrl+F and typing, Enter for the next match, Esc, Ctrl+plus;
    // the next run opens the page read last at the size chosen.
    void readingWithKeysAndSideButtons()
    {
        PageBookFixture fx;
        const PageSpec start{"Doc1.mht", "Начальная страница", "Офисный архив", QColor(200, 30, 160)};
        writeOffice(fx.path(start.file), start, "\r\n");
        // The word to look for three times in the heading below the title; a picture, as
        // every page of the book has, lets the driver see the page settled.
        const PageSpec contents{"Og.mht", "Оглавление", "A quark, a second quark and a third quark",
                                QColor(30, 160, 60)};
        writeOffice(fx.path(contents.file), contents, "\r\n");
        fx.writeVideo();
        // Both runs get this folder: the second finds what the first left, and the settings of
        // whoever runs the test stay out of it.
        QTemporaryDir settings;
        // The way through the pages is Doc1, Og, Doc1 (Alt+Left), Og (button 9), Doc1 (button 8),
        // Og (Alt+Right). X numbers the side buttons 8 for back and 9 for forward. The run has to
        // end on Og at 110 %, because the second run expects exactly that.
        const QList<QJsonObject> first = drive(PAGEBOOK_BINARY, fx.folder(), fx.folder(),
                                               {"press:Вход",
                                                "page:" + start.heading,
                                                "press:Оглавление",
                                                "page:Оглавление",
                                                "key:alt+Left",
                                                "page:" + start.heading,
                                                "button:9",
                                                "page:Оглавление",
                                                "button:8",
                                                "page:" + start.heading,
                                                "key:alt+Right",
                                                "page:Оглавление",
                                                "key:ctrl+f",
                                                "type:quark",
                                                "label:1 из 3",
                                                "key:Return",
                                                "label:2 из 3",
                                                "key:Escape",
                                                "gone:Текст для поиска",
                                                "key:ctrl+plus",
                                                "label:110 %"},
                                               settings.path());
        QVERIFY2(!first.isEmpty() && first.last().value("running").toBool(),
                 qPrintable(QJsonDocument(first.value(first.size() - 1)).toJson()));
        // No step chooses a page or a size here, so both can only come from what the first run
        // saved.
        const QList<QJsonObject> second =
            drive(PAGEBOOK_BINARY, fx.folder(), fx.folder(), {"press:Вход", "page:Оглавление", "label:110 %"},
                  settings.path());
        QVERIFY2(!second.isEmpty() && second.last().value("running").toBool(),
                 qPrintable(QJsonDocument(second.value(second.size() - 1)).toJson()));
    }

    // The short edition's user guide brings the entry screen back, and "Вход" leads on.
    void shortEditionUserGuideShowsEntryScreen()
    {
        PageBookFixture fx;
        const PageSpec start{"Doc1.mht", "Краткая версия", "Начало", QColor(120, 40, 200)};
        writeOffice(fx.path(start.file), start, "\r\n");
        // The same heading is asked for before and after the user guide, with the entry screen in
        // between.
        const QList<QJsonObject> report =
            drive(PAGEBOOK_SHORT_BINARY, fx.folder(), fx.folder(),
                  {"press:Вход", "page:" + start.heading, "press:О программе>Руководство пользователя",
                   "showing:Загрузочная форма", "press:Вход", "page:" + start.heading});
        QVERIFY2(!report.isEmpty() && report.last().value("running").toBool(),
                 qPrintable(QJsonDocument(report.value(report.size() - 1)).toJson()));
        QCOMPARE(pageReport(report, start.heading).value("headings").toVariant().toStringList(),
                 (QStringList{start.heading, start.subheading}));
    }
};

QTEST_MAIN(EndToEndTest)
#include "tst_endtoend.moc"
