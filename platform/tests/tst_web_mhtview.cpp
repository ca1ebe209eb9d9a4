// Web archives in the web view, read through our archive scheme: each kind of archive
// shows its text and every one of its pictures, links lead on to other pages of the
// book, scripts stay off in archives, and a broken archive says what is wrong. What the
// page shows is read from the page's own document, in a script world of our own that
// runs even where the page's scripts may not.

#include "web/engine/archivescheme.h"
#include "web/archive/mhtwriter.h"
#include "web/webview.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QCursor>
#include <QGuiApplication>
#include <QMap>
#include <QSet>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <sys/stat.h>

using namespace plat;

namespace {

constexpr int LoadTimeout = 30000; // the first page also starts the browser processes

QByteArray picture(QColor colour, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

QByteArray cp1251(const QString& text)
{
    QStringEncoder encoder("windows-1251");
    return encoder.encode(text);
}

// What a person would check on the page: its heading, and for every picture whether it
// arrived and how wide it is (0 when it did not load).
const char* const Inspect = R"(
    JSON.stringify({
        heading: document.querySelector('h1') ? document.querySelector('h1').textContent : '',
        title: document.title,
        pictures: Array.from(document.images).map(i => i.complete ? i.naturalWidth : -1)
    }))";

} // namespace

class TestMhtView : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Waits in an event loop of its own: polling with short sleeps slows the engine's
    // own message passing down by seconds per page.
    static QVariant evaluate(WebView& view, const QString& script)
    {
        QVariant result;
        QEventLoop loop;
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        view.engine()->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                                             [&](const QVariant& value) {
                                                 result = value;
                                                 loop.quit();
                                             });
        loop.exec();
        return result;
    }

    static QVariantMap inspect(WebView& view)
    {
        const QVariant json = evaluate(view, QString::fromLatin1(Inspect));
        return QJsonDocument::fromJson(json.toString().toUtf8()).object().toVariantMap();
    }

    static bool loadAndWait(WebView& view, const QString& file, bool expectOk = true)
    {
        QSignalSpy loaded(&view, &WebView::loadFinished);
        view.navigate(file);
        if (loaded.isEmpty() && !loaded.wait(LoadTimeout)) return false;
        return loaded.first().first().toBool() == expectOk;
    }

    // A page with a heading, a script that would retitle it if scripts ran, and pictures.
    static QString page(const QString& heading, const QStringList& pictureRefs, const QString& extra = {})
    {
        QString images;
        for (const QString& ref : pictureRefs)
            images += QStringLiteral("<img src=\"%1\">").arg(ref);
        return QStringLiteral("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html\">"
                              "<title>%1</title></head><body><h1>%1</h1><p>%2</p>%3"
                              "<script>document.title = 'script ran';</script></body></html>")
            .arg(heading, images, extra);
    }

    void writeFile(const QString& name, const QByteArray& bytes)
    {
        QFile file(path(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        const QByteArray wide = picture(Qt::red, QSize(120, 40));
        const QByteArray narrow = picture(Qt::blue, QSize(30, 20));

        // An office suite: file:///C:/ locations, pictures referred to relative to the page,
        // quoted-printable windows-1251, CR LF.
        MhtWriteOptions office;
        office.preamble = "This document is a Single File Web Page, also known as a Web Archive file.";
        writeMhtFile(
            path("office.mht"),
            {{"text/html",
              "windows-1251",
              "file:///C:/D3F1/Gl1.htm",
              {},
              cp1251(page("Глава 1. Что такое квалиметрия?",
                          {"Gl1.files/image001.jpg", "Gl1.files/image002.jpg"},
                          "<a id=\"next\" href=\"browser.mht\">дальше</a>"
                          "<a id=\"check\" href=\"Check.html\">проверка</a>")),
              MhtEncoding::QuotedPrintable},
             {"image/jpeg", {}, "file:///C:/D3F1/Gl1.files/image001.jpg", {}, wide, MhtEncoding::Base64},
             {"image/jpeg", {}, "file:///C:/D3F1/Gl1.files/image002.jpg", {}, narrow, MhtEncoding::Base64}},
            office);

        // A browser: http locations, absolute references, base64 UTF-8, the page named by
        // a snapshot header; one reference is to the site root.
        MhtWriteOptions browser;
        browser.snapshotLocation = "http://kvalimetr.example/book/w1.html";
        writeMhtFile(
            path("browser.mht"),
            {{"text/html",
              "utf-8",
              "http://kvalimetr.example/book/w1.html",
              {},
              page("Раздел 2. Введение", {"http://kvalimetr.example/book/img/p1.jpg", "/img/p2.jpg"})
                  .toUtf8(),
              MhtEncoding::Base64},
             {"image/jpeg", {}, "http://kvalimetr.example/book/img/p1.jpg", {}, wide, MhtEncoding::Base64},
             {"image/jpeg", {}, "http://kvalimetr.example/img/p2.jpg", {}, narrow, MhtEncoding::Base64}},
            browser);

        // Bare LF line ends, which the engine itself refuses as malformed.
        MhtWriteOptions lf;
        lf.lineEnd = "\n";
        writeMhtFile(
            path("lf.mht"),
            {{"text/html",
              "windows-1251",
              "file:///C:/book/s1.htm",
              {},
              cp1251(page("Основные схемы", {"s1.files/image001.jpg"})),
              MhtEncoding::QuotedPrintable},
             {"image/jpeg", {}, "file:///C:/book/s1.files/image001.jpg", {}, wide, MhtEncoding::Base64}},
            lf);

        // Pictures by cid:, no locations at all, the page named by the start parameter.
        MhtWriteOptions cid;
        cid.start = "page.0@book";
        writeMhtFile(
            path("cid.mht"),
            {{"image/jpeg", {}, {}, "image001.jpg@01D9", wide, MhtEncoding::Base64},
             {"text/html",
              "utf-8",
              {},
              "page.0@book",
              page("Контрольные вопросы", {"cid:image001.jpg@01D9", "cid:image002.jpg@01D9"}).toUtf8(),
              MhtEncoding::QuotedPrintable},
             {"image/jpeg", {}, {}, "image002.jpg@01D9", narrow, MhtEncoding::Base64}},
            cid);

        writeFile("Check.html", "<html><head><title>check</title></head><body><h1>Проверка</h1>"
                                "<script>document.title = 'script ran';</script></body></html>");
        writeFile("broken.mht", "<html><body>not an archive</body></html>");
    }

    void showsEveryKindWithItsPictures_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QVariantList>("pictures");
        QTest::newRow("office") << "office.mht"
                                << "Глава 1. Что такое квалиметрия?" << QVariantList{120, 30};
        QTest::newRow("browser") << "browser.mht"
                                 << "Раздел 2. Введение" << QVariantList{120, 30};
        QTest::newRow("LF only") << "lf.mht"
                                 << "Основные схемы" << QVariantList{120};
        QTest::newRow("cid") << "cid.mht"
                             << "Контрольные вопросы" << QVariantList{120, 30};
        QTest::newRow("name in other case") << "OFFICE.MHT"
                                            << "Глава 1. Что такое квалиметрия?" << QVariantList{120, 30};
    }

    void showsEveryKindWithItsPictures()
    {
        QFETCH(QString, file);
        QFETCH(QString, heading);
        QFETCH(QVariantList, pictures);
        if (file == "OFFICE.MHT") { // the extension decides, in any letter case
            QFile::copy(path("office.mht"), path(file));
        }
        WebView view;
        view.resize(640, 480);
        view.show();
        QVERIFY(loadAndWait(view, path(file)));
        QCOMPARE(view.url(), QUrl::fromLocalFile(path(file)));
        QCOMPARE(view.engine()->url().scheme(), QString(ArchiveScheme));
        QCOMPARE(archiveFileOf(view.engine()->url()), path(file));
        const QVariantMap shown = inspect(view);
        QCOMPARE(shown.value("heading").toString(), heading);
        QCOMPARE(shown.value("title").toString(), heading); // the page's script did not run
        QCOMPARE(shown.value("pictures").toList(), pictures);
    }

    // Links inside an archive lead to the pages beside it: another archive (through the
    // archive scheme again) and a plain page, where scripts run as usual.
    void linksLeadToPagesBeside()
    {
        WebView view;
        view.resize(640, 480);
        QVERIFY(loadAndWait(view, path("office.mht")));

        QSignalSpy loaded(&view, &WebView::loadFinished);
        view.engine()->page()->runJavaScript("document.getElementById('next').click()",
                                             QWebEngineScript::ApplicationWorld);
        QVERIFY(loaded.wait(LoadTimeout));
        QCOMPARE(archiveFileOf(view.engine()->url()), path("browser.mht"));
        QCOMPARE(inspect(view).value("pictures").toList(), (QVariantList{120, 30}));

        QVERIFY(loadAndWait(view, path("office.mht")));
        loaded.clear();
        view.engine()->page()->runJavaScript("document.getElementById('check').click()",
                                             QWebEngineScript::ApplicationWorld);
        QVERIFY(loaded.wait(LoadTimeout));
        QCOMPARE(view.engine()->url(), QUrl::fromLocalFile(path("Check.html")));
        QCOMPARE(inspect(view).value("title").toString(), QString("script ran"));

        // And back from the plain page to an archive by its file address.
        loaded.clear();
        view.engine()->page()->runJavaScript(
            QStringLiteral("location.href = '%1'").arg(QUrl::fromLocalFile(path("lf.mht")).toString()),
            QWebEngineScript::ApplicationWorld);
        QVERIFY(loaded.wait(LoadTimeout));
        QCOMPARE(archiveFileOf(view.engine()->url()), path("lf.mht"));
        QCOMPARE(inspect(view).value("pictures").toList(), QVariantList{120});
    }

    // The archive is read again each time it is opened: a page changed on disk shows as it
    // is now, also when the same page is chosen again.
    void reopeningReadsTheFileAgain()
    {
        QFile::copy(path("lf.mht"), path("changing.mht"));
        WebView view;
        QVERIFY(loadAndWait(view, path("changing.mht")));
        QCOMPARE(inspect(view).value("heading").toString(), QString("Основные схемы"));

        writeMhtFile(path("changing.mht"), {{"text/html",
                                             "utf-8",
                                             "http://x.example/a.html",
                                             {},
                                             page("Новая редакция", {}).toUtf8(),
                                             MhtEncoding::Base64}});
        QVERIFY(loadAndWait(view, path("changing.mht")));
        QCOMPARE(inspect(view).value("heading").toString(), QString("Новая редакция"));
    }

    // Opening an archive again uses the archive as read before, unless its file changed or
    // the memory bound dropped it; it is never shown as it was before a change.
    void reopeningReadsOnlyWhatIsNeeded_data()
    {
        QTest::addColumn<qint64>("bound");
        QTest::addColumn<QStringList>("steps"); // "a" opens a.mht; "a*" writes it anew, then opens it
        QTest::addColumn<int>("reads");
        const qint64 roomy = qint64(256) * 1024 * 1024;
        QTest::newRow("same archive again") << roomy << QStringList{"a", "a", "a"} << 1;
        QTest::newRow("two within the bound") << roomy << QStringList{"a", "b", "a", "b"} << 2;
        QTest::newRow("bound holds one") << qint64(1) << QStringList{"a", "b", "a", "b"} << 4;
        QTest::newRow("bound holds one, same again") << qint64(1) << QStringList{"a", "a"} << 1;
        QTest::newRow("changed on disk, same size") << roomy << QStringList{"a", "a*", "a", "a*"} << 3;
        QTest::newRow("changed while another was shown") << roomy << QStringList{"a", "b", "a*", "b"} << 3;
    }

    void reopeningReadsOnlyWhatIsNeeded()
    {
        QFETCH(qint64, bound);
        QFETCH(QStringList, steps);
        QFETCH(int, reads);
        setArchiveMemoryBound(bound);
        QTemporaryDir dir;
        QMap<QString, int> versions;
        const auto write = [&](const QString& name) {
            const int version = ++versions[name];
            // The same size every time: only the file's times tell the versions apart.
            writeMhtFile(dir.filePath(name + ".mht"),
                         {{"text/html", "utf-8", "http://x.example/a.html", {},
                           page(QStringLiteral("%1 версия %2").arg(name).arg(version), {}).toUtf8(),
                           MhtEncoding::Base64}});
        };
        write("a");
        write("b");
        WebView view;
        const int before = archiveReadCount();
        for (QString step : steps) {
            if (step.endsWith('*')) {
                step.chop(1);
                write(step);
            }
            QVERIFY(loadAndWait(view, dir.filePath(step + ".mht")));
            QCOMPARE(inspect(view).value("heading").toString(),
                     QStringLiteral("%1 версия %2").arg(step).arg(versions[step]));
        }
        setArchiveMemoryBound(qint64(256) * 1024 * 1024);
        QCOMPARE(archiveReadCount() - before, reads);
    }

    // Going from archive to archive stays in the renderer process the first one was shown
    // in (a process started per page cost most of a menu click), while each archive keeps
    // an origin of its own, so one page never reaches into another's document.
    void archivesShareTheRendererButNotTheOrigin()
    {
        WebView view;
        view.resize(640, 480);
        view.show();
        QVERIFY(loadAndWait(view, path("office.mht")));
        const qint64 renderer = view.engine()->page()->renderProcessPid();
        QVERIFY(renderer > 0);
        QStringList origins{evaluate(view, "location.origin").toString()};
        for (const char* next : {"browser.mht", "lf.mht", "office.mht"}) {
            QVERIFY(loadAndWait(view, path(next)));
            QCOMPARE(archiveFileOf(view.engine()->url()), path(next));
            QCOMPARE(view.engine()->page()->renderProcessPid(), renderer);
            origins << evaluate(view, "location.origin").toString();
        }
        QCOMPARE(origins.size(), 4);
        QCOMPARE(origins.at(3), origins.at(0));
        QCOMPARE(QSet<QString>(origins.begin(), origins.end()).size(), 3);
    }

    // The window goes on with its work while an archive is read: the archive here is a
    // pipe that gives its bytes only once the GUI thread has shown the busy pointer and
    // run its timer, which it could not do while it was reading.
    void readingAnArchiveKeepsTheWindowAlive()
    {
        QTemporaryDir dir;
        const QString pipe = dir.filePath("big.mht");
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        const QByteArray bytes = writeMht({{"text/html", "utf-8", "http://x.example/a.html", {},
                                            page("Большой архив", {}).toUtf8(), MhtEncoding::Base64}});

        WebView view;
        QSignalSpy loaded(&view, &WebView::loadFinished);
        int ticks = 0;
        QTimer timer;
        connect(&timer, &QTimer::timeout, [&] { ++ticks; });
        timer.start(10);
        view.navigate(pipe);
        QTRY_VERIFY_WITH_TIMEOUT(QGuiApplication::overrideCursor() &&
                                     QGuiApplication::overrideCursor()->shape() == Qt::BusyCursor,
                                 LoadTimeout);
        const int ticked = ticks;
        QTRY_VERIFY(ticks > ticked + 2);
        QVERIFY(loaded.isEmpty());

        QFile writer(pipe);
        QVERIFY(writer.open(QIODevice::WriteOnly));
        writer.write(bytes);
        writer.close();
        QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), LoadTimeout);
        QCOMPARE(loaded.first().first().toBool(), true);
        QCOMPARE(inspect(view).value("heading").toString(), QString("Большой архив"));
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void brokenArchiveSaysWhatIsWrong()
    {
        WebView view;
        QVERIFY(loadAndWait(view, path("broken.mht")));
        const QVariant text = evaluate(view, "document.body.innerText");
        QVERIFY2(text.toString().contains("Файл " + path("broken.mht") + " не является веб-архивом"),
                 qPrintable(text.toString()));
    }

    // A page of the book reaches its own archive and the files of the book's folder, and
    // no other file of the disk, however it asks: the marker files sit outside the folder
    // and would show as a picture 77 wide, a heading coloured rgb(1, 2, 3) or a page
    // titled LEAKED. The book's own picture beside the page still shows.
    void courseFolderWidensTheBook()
    {
        // A lesson keeps its pages in html/ and its pictures in jpg/ beside it.
        QTemporaryDir outside;
        QVERIFY(outside.isValid());
        {
            QFile marker(outside.filePath("marker.png"));
            QVERIFY(marker.open(QIODevice::WriteOnly));
            marker.write(picture(Qt::green, QSize(77, 10)));
        }
        QDir(m_dir.path()).mkpath("html");
        QDir(m_dir.path()).mkpath("jpg");
        writeFile("jpg/own.png", picture(Qt::yellow, QSize(55, 10)));
        writeFile("html/frame.html",
                  QStringLiteral("<html><head><title>Кадр</title></head><body><h1>Кадр</h1>"
                                 "<img src=\"../jpg/own.png\"><img src=\"%1/marker.png\"></body></html>")
                      .arg(QUrl::fromLocalFile(outside.path()).toString())
                      .toUtf8());

        WebView view;
        view.setCourseFolder(m_dir.path());
        view.resize(640, 480);
        view.show();
        QSignalSpy refused(&view, &WebView::refused);
        QVERIFY(loadAndWait(view, path("html/frame.html")));
        QTRY_VERIFY_WITH_TIMEOUT(!refused.isEmpty(), LoadTimeout);
        QVERIFY(refused.first().first().toUrl().toLocalFile().startsWith(outside.path()));
        const QVariantMap shown = inspect(view);
        QTRY_VERIFY_WITH_TIMEOUT(inspect(view).value("pictures").toList().contains(55), LoadTimeout);
        QVERIFY(!shown.value("pictures").toList().contains(77));
        for (const QList<QVariant>& args : refused)
            QVERIFY2(!args.first().toUrl().toLocalFile().startsWith(path("jpg")), qPrintable(args.first().toString()));
    }

    void refusesFilesOutsideTheBook_data()
    {
        QTest::addColumn<bool>("archive");
        QTest::addColumn<QString>("body");   // %1: the address of the folder outside
        QTest::addColumn<QString>("action"); // a script run once the page is shown
        const QString picture = QStringLiteral("<img src=\"%1/marker.png\">");
        const QString frame = QStringLiteral("<iframe src=\"%1/marker.html\"></iframe>");
        const QString style = QStringLiteral("<link rel=\"stylesheet\" href=\"%1/marker.css\">");
        const QString link = QStringLiteral("<a id=\"out\" href=\"%1/marker.html\">out</a>");
        const QString click = QStringLiteral("document.getElementById('out').click()");
        const QString refresh = QStringLiteral("<meta http-equiv=\"refresh\" content=\"0; url=%1/marker.html\">");
        const QString archiveOutside = QStringLiteral("<a id=\"out\" href=\"%1/marker.mht\">out</a>");
        for (bool archive : {true, false}) {
            const char* kind = archive ? "archive" : "page";
            QTest::addRow("%s: picture", kind) << archive << picture << QString();
            QTest::addRow("%s: frame", kind) << archive << frame << QString();
            QTest::addRow("%s: style sheet", kind) << archive << style << QString();
            QTest::addRow("%s: link", kind) << archive << link << click;
            QTest::addRow("%s: link to an archive", kind) << archive << archiveOutside << click;
            QTest::addRow("%s: refresh", kind) << archive << refresh << QString();
        }
        QTest::addRow("page: script redirect") << false << QString()
                                               << QStringLiteral("location.replace('%1/marker.html')");
    }

    void refusesFilesOutsideTheBook()
    {
        QFETCH(bool, archive);
        QFETCH(QString, body);
        QFETCH(QString, action);

        QTemporaryDir outside;
        QVERIFY(outside.isValid());
        const QString outsideUrl = QUrl::fromLocalFile(outside.path()).toString();
        const auto writeOutside = [&](const QString& name, const QByteArray& bytes) {
            QFile file(outside.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        };
        writeOutside("marker.png", picture(Qt::green, QSize(77, 10)));
        writeOutside("marker.css", "h1 { color: rgb(1, 2, 3) }");
        writeOutside("marker.html", "<html><head><title>LEAKED</title></head><body>LEAKED</body></html>");
        writeMhtFile(outside.filePath("marker.mht"),
                     {{"text/html", "utf-8", "http://x.example/m.html", {},
                       QByteArray("<html><head><title>LEAKED</title></head><body></body></html>"),
                       MhtEncoding::Base64}});
        writeFile("own.png", picture(Qt::yellow, QSize(55, 10)));

        const QString html = QStringLiteral("<html><head><meta charset=\"utf-8\"><title>Своя</title>%1</head><body><h1>Своя</h1>"
                                            "<img src=\"own.png\"></body></html>")
                                 .arg(body.arg(outsideUrl));
        const QString file = path(archive ? "leak.mht" : "leak.html");
        if (archive)
            writeMhtFile(file, {{"text/html", "utf-8", "file:///C:/book/leak.htm", {}, html.toUtf8(),
                                 MhtEncoding::QuotedPrintable}});
        else
            writeFile("leak.html", html.toUtf8());

        WebView view;
        view.resize(640, 480);
        view.show();
        QSignalSpy refused(&view, &WebView::refused);
        QVERIFY(loadAndWait(view, file));
        const QUrl shownUrl = view.engine()->url();
        if (!action.isEmpty())
            view.engine()->page()->runJavaScript(action.arg(outsideUrl), QWebEngineScript::ApplicationWorld);

        const auto refusedOutside = [&] {
            for (const QList<QVariant>& args : refused) {
                const QUrl url = args.first().toUrl();
                if (url.isLocalFile() && url.toLocalFile().startsWith(outside.path())) return true;
            }
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(refusedOutside(), LoadTimeout);

        QCOMPARE(view.engine()->url(), shownUrl);
        const QVariantMap shown = inspect(view);
        QCOMPARE(shown.value("title").toString(), QString("Своя"));
        QCOMPARE(shown.value("heading").toString(), QString("Своя"));
        QVERIFY(!shown.value("pictures").toList().contains(77));
        QVERIFY(shown.value("pictures").toList().contains(55));
        QVERIFY(evaluate(view, "getComputedStyle(document.querySelector('h1')).color").toString() !=
                QString("rgb(1, 2, 3)"));
    }

    void missingArchiveFailsLikeAnyPage()
    {
        WebView view;
        QVERIFY(loadAndWait(view, path("absent.mht"), false));
        QCOMPARE(view.url(), QUrl::fromLocalFile(path("absent.mht")));
    }
};

// The engine's settings must be in place before the application object exists, so this
// test has a main of its own.
int main(int argc, char** argv)
{
    prepareWebEngine();
    QApplication app(argc, argv);
    if (!loadWebEngine()) qFatal("%s", qPrintable(webEngineError()));
    TestMhtView test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_web_mhtview.moc"
