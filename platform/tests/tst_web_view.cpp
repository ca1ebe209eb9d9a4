// The embedded web view on local pages written here: the engine starts only with the
// first page, navigation returns at once, and loads report how they ended.

#include "app/application.h"
#include "web/webview.h"

#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <memory>

using namespace plat;

namespace {
constexpr int LoadTimeout = 30000; // the first page also starts the browser processes
}

class TestWebView : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path(const QString& name) const { return m_dir.filePath(name); }

    void writePage(const QString& name, const QString& title)
    {
        QFile file(path(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(
            QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title></head>"
                           "<body><p>%1</p></body></html>")
                .arg(title)
                .toUtf8());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        writePage("first.html", "Первая");
        writePage("Урок 1.htm", "Урок первый");
    }

    // Runs first, before anything has loaded the engine's module: a program's first page
    // is given before its window is on screen, and the module loads in the background.
    // Starting adds no environment variable: prepareWebEngine() set them all while the
    // program had one thread (one added later moves the environment under the getenv() of
    // other threads, and GStreamer's streaming threads crashed in it).
    void pageGivenBeforeEngineLoadsShowsOnceLoaded()
    {
        const QStringList variables = QProcessEnvironment::systemEnvironment().keys();
        WebView view;
        view.resize(320, 240);
        QSignalSpy loaded(&view, &WebView::loadFinished);
        view.navigate(path("first.html"));
        view.show();
        QVERIFY(!view.engine());
        QTRY_VERIFY_WITH_TIMEOUT(view.engine(), LoadTimeout);
        QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, LoadTimeout);
        QCOMPARE(loaded.at(0).at(0).toBool(), true);
        QCOMPARE(view.engine()->title(), QString("Первая"));
        QVERIFY(view.engine()->isVisible());
        QCOMPARE(view.engine()->geometry(), view.rect());
        QCOMPARE(webEngineError(), QString());
        QCOMPARE(QProcessEnvironment::systemEnvironment().keys(), variables);
    }

    void engineStartsWithFirstPage()
    {
        WebView view;
        view.resize(320, 240);
        view.show();
        QVERIFY(!view.engine());

        QSignalSpy loaded(&view, &WebView::loadFinished);
        view.navigate(path("first.html"));
        QCOMPARE(view.url(), QUrl::fromLocalFile(path("first.html")));
        QVERIFY(view.engine());
        QVERIFY(loaded.isEmpty()); // navigate() did not wait for the page
        QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, LoadTimeout);
        QCOMPARE(loaded.at(0).at(0).toBool(), true);
        QCOMPARE(view.engine()->title(), QString("Первая"));

        QVERIFY(view.engine()->isVisible());
        QCOMPARE(view.engine()->geometry(), view.rect());
        view.resize(500, 400);
        QCOMPARE(view.engine()->geometry(), view.rect());
    }

    // Pages of a course are often named in Russian with spaces; windows are built hidden
    // and may be given their page before they are first shown.
    void hiddenViewLoadsNextPageInSameEngine()
    {
        WebView view;
        QSignalSpy loaded(&view, &WebView::loadFinished);
        view.navigate(path("first.html"));
        QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, LoadTimeout);
        QWebEngineView* engine = view.engine();

        view.navigate(path("Урок 1.htm"));
        QCOMPARE(view.url(), QUrl::fromLocalFile(path("Урок 1.htm")));
        QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 2, LoadTimeout);
        QCOMPARE(loaded.at(1).at(0).toBool(), true);
        QCOMPARE(view.engine(), engine);
        QCOMPARE(engine->title(), QString("Урок первый"));

        view.show();
        QVERIFY(engine->isVisible());
        QCOMPARE(engine->geometry(), view.rect());
    }

    // A right click on a page: the engine's own menu, in Russian, without the items that
    // save the page or show its source.
    void contextMenuKeepsPagesAndSpeaksRussian()
    {
        WebView view;
        view.resize(400, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QSignalSpy loaded(&view, &WebView::loadFinished);
        view.navigate(path("first.html"));
        QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, LoadTimeout);
        QWidget* surface = view.engine()->focusProxy();
        QVERIFY(surface);
        QTest::mouseClick(surface, Qt::RightButton, {}, QPoint(200, 150));
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<QMenu*>(QApplication::activePopupWidget()), 10000);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());

        QWebEnginePage* page = view.engine()->page();
        const QList<QAction*> items = menu->actions();
        QVERIFY(items.contains(page->action(QWebEnginePage::Back)));
        for (QWebEnginePage::WebAction unwanted :
             {QWebEnginePage::SavePage, QWebEnginePage::ViewSource, QWebEnginePage::InspectElement})
            QVERIFY2(!items.contains(page->action(unwanted)), qPrintable(page->action(unwanted)->text()));
        const QRegularExpression cyrillic("[А-Яа-яЁё]");
        for (QAction* item : items) {
            QVERIFY(!item->isSeparator() || (item != items.first() && item != items.last()));
            if (!item->isSeparator()) QVERIFY2(item->text().contains(cyrillic), qPrintable(item->text()));
        }
        menu->close();
    }

    void showTextReplacesThePage()
    {
        WebView view;
        QSignalSpy loaded(&view, &WebView::loadFinished);
        view.navigate(path("first.html"));
        QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, LoadTimeout);
        view.showText("Страница не открылась", "Нет файла <b>C:\\Курс</b>\nвторая строка");
        QVERIFY(view.url().isEmpty());
        auto shown = std::make_shared<QString>();
        // Shown as written: the markup-like text is not markup.
        QTRY_VERIFY_WITH_TIMEOUT(
            (view.engine()->page()->toPlainText([shown](const QString& text) { *shown = text; }),
             shown->startsWith("Страница не открылась") &&
                 shown->contains("Нет файла <b>C:\\Курс</b>\nвторая строка")),
            LoadTimeout);
    }

    void missingPageFails()
    {
        WebView view;
        QSignalSpy loaded(&view, &WebView::loadFinished);
        view.navigate(path("absent.html"));
        QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, LoadTimeout);
        QCOMPARE(loaded.at(0).at(0).toBool(), false);
        QCOMPARE(view.url(), QUrl::fromLocalFile(path("absent.html")));
    }
};

// The engine's settings must be in place before the application object exists, so
// this test has a main of its own. Qt's Russian texts are loaded as the programs load them.
int main(int argc, char** argv)
{
    prepareWebEngine();
    QApplication app(argc, argv);
    plat::loadRussianQtTranslations();
    TestWebView test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_web_view.moc"
