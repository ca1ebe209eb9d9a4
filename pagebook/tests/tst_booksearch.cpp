// The book's search in the catalogue window: Ctrl+Shift+F's command opens the search over
// every page of the book, and a page chosen from the results opens in the catalogue's own
// page view; a page gone since it was found is said to be missing, by its full path.

#include "cataloguewindow.h"
#include "fixture.h"
#include "program.h"

#include "search/booksearchwindow.h"
#include "web/webview.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStandardPaths>
#include <QtTest>

namespace {

// Answers null when the action is missing, has another shortcut or opens no window, so a caller's
// QVERIFY on the result covers all three.
plat::BookSearchWindow* openSearch(CatalogueWindow& catalogue)
{
    auto* action = catalogue.findChild<QAction*>(QStringLiteral("bookSearchAction"));
    if (!action || action->shortcut() != QKeySequence(QStringLiteral("Ctrl+Shift+F"))) return nullptr;
    action->trigger();
    return catalogue.findChild<plat::BookSearchWindow*>();
}

} // namespace

class TestBookSearchWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Moves the QStandardPaths locations to test ones before the first program is created, keeping
    // the tests away from the user's own files.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Each row gives the words typed, the titles expected in order, and the page opened, relative
    // to the book folder. An empty page means that no hit is expected.
    void foundPageOpensInTheCatalogue_data()
    {
        QTest::addColumn<QString>("words");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QString>("opened");
        // The query is in the instrumental case while the title has "измерений", so a plain
        // substring match would not find it. The page also lies in a sub-folder, which tests the
        // path of the hit.
        QTest::newRow("one page, another form")
            << "измерениями" << QStringList{"Виды и методы измерений"} << "Раздел/s5.mht";
        // Typed in lower case against a capitalised title.
        QTest::newRow("start page too") << "начальная" << QStringList{"Начальная страница"} << "Doc1.mht";
        QTest::newRow("nothing") << "треугольник" << QStringList{} << QString();
    }
    void foundPageOpensInTheCatalogue()
    {
        QFETCH(QString, words);
        QFETCH(QStringList, titles);
        QFETCH(QString, opened);
        PageBookFixture fx;
        // Replaces the start page made by the fixture, whose heading "Начало" would not give the
        // title this test expects.
        fx.writeArchive(QStringLiteral("Doc1.mht"), QStringLiteral("Начальная страница"));
        fx.writeArchive(QStringLiteral("Раздел/s5.mht"), QStringLiteral("Виды и методы измерений"));
        fx.writeArchive(QStringLiteral("Gl1.mht"), QStringLiteral("Что такое квалиметрия?"));
        // A missing video is reported at start-up, which would break the empty-messages checks
        // below.
        fx.writeVideo();
        fx.start();
        QCOMPARE(fx.messages, QStringList());
        CatalogueWindow& catalogue = fx.program().catalogueWindow();
        catalogue.show();
        plat::BookSearchWindow* search = openSearch(catalogue);
        QVERIFY(search);
        QVERIFY(search->isVisible());
        search->wordsEdit()->setText(words);
        // The hits are read straight after the key press, so the search has to finish within it.
        QTest::keyClick(search->wordsEdit(), Qt::Key_Return);
        QStringList shown;
        for (const plat::SearchHit& hit : search->hits())
            shown.append(hit.title);
        QCOMPARE(shown, titles);
        // The hits and the visible list are checked separately, as either could be filled without
        // the other.
        QCOMPARE(search->resultList()->count(), titles.size());
        // With no hits there is no row to open, so this case ends at the summary text.
        if (opened.isEmpty()) {
            QVERIFY(search->summary()->text().startsWith(QStringLiteral("Ничего не найдено")));
            return;
        }
        // No row is selected here first: the search itself must leave one current for Return to
        // open.
        QTest::keyClick(search->resultList(), Qt::Key_Return);
        QVERIFY(!search->isVisible());
        // Compared without waiting for the load, since only the address asked for matters here.
        QCOMPARE(catalogue.pageView()->url(), QUrl::fromLocalFile(fx.path(opened)));
        QVERIFY(fx.messages.isEmpty());
    }

    // Deletes the page between finding and opening it, so the window still holds a hit whose file
    // no longer exists.
    void pageGoneSinceFoundIsNamed()
    {
        PageBookFixture fx;
        fx.writeArchive(QStringLiteral("Gl1.mht"), QStringLiteral("Что такое квалиметрия?"));
        fx.writeVideo();
        fx.start();
        QCOMPARE(fx.messages, QStringList());
        CatalogueWindow& catalogue = fx.program().catalogueWindow();
        catalogue.show();
        plat::BookSearchWindow* search = openSearch(catalogue);
        QVERIFY(search);
        // The heading has "квалиметрия"; this is another form of the same word.
        search->wordsEdit()->setText(QStringLiteral("квалиметрии"));
        search->search();
        QCOMPARE(search->hits().size(), 1);
        QVERIFY(QFile::remove(fx.path(QStringLiteral("Gl1.mht"))));
        search->openCurrent();
        // Exactly one box: start-up added none, so it can only come from opening the lost page.
        QCOMPARE(fx.messages.size(), 1);
        QVERIFY2(fx.messages.at(0).contains(QDir::toNativeSeparators(fx.path(QStringLiteral("Gl1.mht")))),
                 qPrintable(fx.messages.at(0)));
        // The next search drops it.
        search->search();
        // Gl1.mht was the sole match, so zero hits shows that the search looks at the folder as it
        // is now and does not repeat its earlier result.
        QCOMPARE(search->hits().size(), 0);
    }
};

WEB_WINDOWS_TEST_MAIN(TestBookSearchWindow)
#include "tst_booksearch.moc"
