// The short edition, built from the same sources: no video window and no knowledge check,
// "Руководство пользователя" shows the entry screen again, and in every other point it is
// the full edition's book.

#include "catalogwindow.h"
#include "entryscreen.h"
#include "expectedpages.h"
#include "fixture.h"
#include "pagecatalogue.h"

#include "web/webview.h"

#include <QAction>
#include <QMenu>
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
    // The two catalogues differ in the commands of N56, N59 and N62 and nowhere else.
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
        QCOMPARE(differing, (QStringList{"N56", "N62", "N59"}));
    }

    void pageItemsOpenTheirPages_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("page");
        int count = 0;
        for (const ExpectedPage& p : ExpectedPages) {
            if (QByteArray(p.item) == "N56" || QByteArray(p.item) == "N59") continue;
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
        QCOMPARE(Form1->WebBrowser1->url(), QUrl::fromLocalFile(fx.path("Doc1.mht")));
        Form1->menuItem(item)->trigger();
        QCOMPARE(Form1->WebBrowser1->url(), QUrl::fromLocalFile(fx.path(page)));
    }

    // "Видео" and "Проверка знаний" keep their places, captions and pictures and do
    // nothing at all; no video is looked for, so a folder without one brings no message.
    void videoAndCheckDoNothing()
    {
        PageBookFixture fx;
        fx.writeArchive("Og.mht", "Оглавление");
        fx.start();
        QVERIFY(fx.messages.isEmpty());
        Form3->BitBtn1Click();
        Form1->menuItem("N45")->trigger();
        const QStringList shown = visibleWindows();
        for (const char* item : {"N62", "N56"}) {
            QAction* action = Form1->menuItem(item);
            QVERIFY(action && !action->icon().isNull() && !action->menu());
            action->trigger();
            QCOMPARE(Form1->WebBrowser1->url(), QUrl::fromLocalFile(fx.path("Og.mht")));
            QCOMPARE(visibleWindows(), shown);
        }
        QCOMPARE(Form1->menuItem("N62")->text().remove('&'), QString("Видео"));
        QCOMPARE(Form1->menuItem("N56")->text().remove('&'), QString("Проверка знаний"));
        QVERIFY(fx.messages.isEmpty());
        QCOMPARE(fx.endings, 0);
    }

    // The user guide shows the entry screen; "Вход" leads back, and closing the entry
    // screen ends the program, catalogue and all.
    void userGuideShowsTheEntryScreen()
    {
        PageBookFixture fx;
        fx.start();
        Form3->showActive();
        Form3->BitBtn1Click();
        Form1->menuItem("N59")->trigger();
        QVERIFY(Form3->isVisible());
        QCOMPARE(plat::Form::activeForm(), Form3);
        QCOMPARE(Form1->WebBrowser1->url(), QUrl::fromLocalFile(fx.path("Doc1.mht")));

        Form3->BitBtn1Click();
        QVERIFY(!Form3->isVisible());
        QVERIFY(Form1->isVisible());

        Form1->menuItem("N59")->trigger();
        Form3->close();
        QCOMPARE(fx.endings, 1);
    }
};

WEB_WINDOWS_TEST_MAIN(TestShortEdition)
#include "tst_shortedition.moc"
