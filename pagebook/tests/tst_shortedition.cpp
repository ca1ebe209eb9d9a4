// The short edition, built from the same sources: no video window and no knowledge check,
// "Руководство пользователя" shows the entry screen again, and in every other point it is
// the full edition's book.

#include "cataloguewindow.h"
#include "entryscreen.h"
#include "expectedpages.h"
#include "fixture.h"
#include "pagecatalogue.h"
#include "program.h"

#include "web/findbar.h"
#include "web/pagetools.h"
#include "web/webview.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QToolBar>
#include <QtTest>

namespace {

QStringList visibleWindows()
{
    QStringList names;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible()) names << window->objectName();
    }
    names.sort();
    return names;
}

} // namespace

class TestShortEdition : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The two catalogues differ in the commands of «Проверка знаний», «Руководство
    // пользователя» and «Видео» and nowhere else.
    void catalogueDiffersInThreeCommands()
    {
        const QList<catalogue::Item>& full = catalogue::items(catalogue::Edition::Full);
        const QList<catalogue::Item>& shortOne = catalogue::items(catalogue::Edition::Short);
        QCOMPARE(shortOne.size(), full.size());
        QStringList differing;
        for (qsizetype i = 0; i < full.size(); ++i) {
            QCOMPARE(shortOne.at(i).name, full.at(i).name);
            QCOMPARE(shortOne.at(i).caption, full.at(i).caption);
            QCOMPARE(shortOne.at(i).parent, full.at(i).parent);
            if (shortOne.at(i).command != full.at(i).command || shortOne.at(i).page != full.at(i).page)
                differing << full.at(i).name;
        }
        QCOMPARE(differing, (QStringList{"knowledgeCheck", "video", "userGuide"}));
    }

    void pageItemsOpenTheirPages_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("page");
        int count = 0;
        for (const ExpectedPage& p : ExpectedPages) {
            if (QByteArray(p.item) == "knowledgeCheck" || QByteArray(p.item) == "userGuide") continue;
            QTest::newRow(p.item) << p.item << p.page;
            ++count;
        }
        QCOMPARE(count, 46);
    }

    void pageItemsOpenTheirPages()
    {
        QFETCH(QString, item);
        QFETCH(QString, page);
        PageBookFixture fx;
        fx.writeFile(page, "<html></html>");
        fx.start();
        CatalogueWindow& catalogue = fx.program().catalogueWindow();
        QCOMPARE(catalogue.pageView()->url(), QUrl::fromLocalFile(fx.path("Doc1.mht")));
        catalogue.menuItem(item)->trigger();
        QCOMPARE(catalogue.pageView()->url(), QUrl::fromLocalFile(fx.path(page)));
    }

    // "Видео" and "Проверка знаний" keep their places, captions and pictures and do
    // nothing at all; no video is looked for, so a folder without one brings no message.
    void videoAndCheckDoNothing()
    {
        PageBookFixture fx;
        fx.writeArchive("Og.mht", "Оглавление");
        fx.start();
        EntryScreen& entry = fx.program().entryScreen();
        CatalogueWindow& catalogue = fx.program().catalogueWindow();
        QVERIFY(fx.messages.isEmpty());
        entry.enter();
        catalogue.menuItem("contents")->trigger();
        const QStringList shown = visibleWindows();
        for (const char* item : {"video", "knowledgeCheck"}) {
            QAction* action = catalogue.menuItem(item);
            QVERIFY(action && !action->icon().isNull() && !action->menu());
            action->trigger();
            QCOMPARE(catalogue.pageView()->url(), QUrl::fromLocalFile(fx.path("Og.mht")));
            QCOMPARE(visibleWindows(), shown);
        }
        QCOMPARE(catalogue.menuItem("video")->text().remove('&'), QString("Видео"));
        QCOMPARE(catalogue.menuItem("knowledgeCheck")->text().remove('&'), QString("Проверка знаний"));
        QVERIFY(fx.messages.isEmpty());
        QCOMPARE(fx.endings, 0);
    }

    // The user guide shows the entry screen; "Вход" leads back, and closing the entry
    // screen ends the program, catalogue and all.
    void userGuideShowsTheEntryScreen()
    {
        PageBookFixture fx;
        fx.start();
        EntryScreen& entry = fx.program().entryScreen();
        CatalogueWindow& catalogue = fx.program().catalogueWindow();
        entry.showActive();
        entry.enter();
        catalogue.menuItem("userGuide")->trigger();
        QVERIFY(entry.isVisible());
        QCOMPARE(plat::Form::activeForm(), &entry);
        QCOMPARE(catalogue.pageView()->url(), QUrl::fromLocalFile(fx.path("Doc1.mht")));

        entry.enter();
        QVERIFY(!entry.isVisible());
        QVERIFY(catalogue.isVisible());

        catalogue.menuItem("userGuide")->trigger();
        entry.close();
        QCOMPARE(fx.endings, 1);
    }

    // The reading tools are the full edition's: Ctrl+F opens the find bar, the tool bar is
    // above the page, and the next run opens the page read last.
    void readsAsTheFullEdition()
    {
        PageBookFixture fx;
        fx.writeArchive("Og.mht", "Оглавление");
        fx.start();
        CatalogueWindow& catalogue = fx.program().catalogueWindow();
        fx.program().entryScreen().enter();
        QVERIFY(QTest::qWaitForWindowActive(&catalogue));
        QVERIFY(catalogue.pageTools()->toolBar()->isVisible());
        QVERIFY(catalogue.pageTools()->toolBar()->geometry().bottom() <=
                catalogue.pageView()->geometry().top());
        catalogue.menuItem("contents")->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(catalogue.pageView()->shownPage(), fx.path("Og.mht"), 30000);
        QTest::keyClick(&catalogue, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(catalogue.pageTools()->findBar()->isVisible());
        fx.restart();
        QTRY_COMPARE_WITH_TIMEOUT(fx.program().catalogueWindow().pageView()->shownPage(), fx.path("Og.mht"),
                                  30000);
    }
};

WEB_WINDOWS_TEST_MAIN(TestShortEdition)
#include "tst_shortedition.moc"
