// The catalogue window of the full edition: every menu item sits where the design puts it
// with its caption and opens its own page in the web view, items that hold submenus change
// nothing, the start page is there before the window is first shown, and pages are found
// in the folder the program was started from.

#include "cataloguewindow.h"
#include "entryscreen.h"
#include "expectedpages.h"
#include "fixture.h"
#include "menurows.h"
#include "pagecatalogue.h"
#include "program.h"

#include "web/webview.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionMenuItem>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <QtTest>

#include <cmath>

namespace {

constexpr int LoadTimeout = 30000;

QString shownText(const QAction* action)
{
    QString text = action->text();
    return text.remove(QLatin1Char('&'));
}

// The name of the item whose submenu holds the action; empty on the menu bar.
QString parentOf(const QAction* action)
{
    for (QObject* holder : action->associatedObjects()) {
        if (auto* menu = qobject_cast<QMenu*>(holder)) return menu->menuAction()->objectName();
    }
    return {};
}

QStringList menuBarItems(const CatalogueWindow& catalogue)
{
    QStringList names;
    for (QMenuBar* row : catalogue.menuRows()->rows()) {
        for (QAction* action : row->actions())
            names << action->objectName();
    }
    return names;
}

// The text the page area shows now, read in a script world of our own that runs even
// where the page's scripts may not; empty until there is a page.
QString shownText(const CatalogueWindow& catalogue)
{
    QWebEngineView* engine = catalogue.pageView()->engine();
    if (!engine) return {};
    QString text;
    QEventLoop loop;
    QTimer::singleShot(10000, &loop, &QEventLoop::quit); // only against a view that never answers
    engine->page()->runJavaScript(QStringLiteral("document.body ? document.body.innerText : ''"),
                                  QWebEngineScript::ApplicationWorld, [&](const QVariant& value) {
                                      text = value.toString();
                                      loop.quit();
                                  });
    loop.exec();
    return text;
}

// Relative luminance and contrast ratio of two colours, 1 (same) to 21 (black on white).
double contrast(QRgb a, QRgb b)
{
    const auto lum = [](QRgb c) {
        const auto ch = [](int v) {
            const double x = v / 255.0;
            return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * ch(qRed(c)) + 0.7152 * ch(qGreen(c)) + 0.0722 * ch(qBlue(c));
    };
    const double la = lum(a), lb = lum(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

// Draws the item as the widget's style does, once with its caption and once without; the
// pixels that differ are the caption's, the same pixels of the second picture the panel
// behind it. Answers the best contrast of a caption pixel against the panel, which for
// any anti-aliased text is the contrast of its core.
double captionContrast(const QWidget* widget, QStyle::ControlElement element, QStyleOptionMenuItem option)
{
    const auto draw = [&](const QStyleOptionMenuItem& o) {
        QImage image(o.rect.size(), QImage::Format_RGB32);
        image.fill(widget->palette().color(QPalette::Window));
        QPainter painter(&image);
        widget->style()->drawControl(element, &o, &painter, widget);
        return image;
    };
    const QImage withCaption = draw(option);
    option.text.clear();
    const QImage panel = draw(option);
    double best = 0;
    for (int y = 0; y < panel.height(); ++y) {
        for (int x = 0; x < panel.width(); ++x) {
            if (withCaption.pixel(x, y) != panel.pixel(x, y))
                best = qMax(best, contrast(withCaption.pixel(x, y), panel.pixel(x, y)));
        }
    }
    return best;
}

} // namespace

class TestCatalogue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void menuBarInOrder()
    {
        PageBookFixture fx;
        fx.start();
        CatalogueWindow& catalogue = fx.program().catalogueWindow();
        QStringList expected;
        for (const char* name : ExpectedMenuBar)
            expected << QString::fromLatin1(name);
        QCOMPARE(menuBarItems(catalogue), expected);
        for (const QString& name : expected)
            QVERIFY2(!catalogue.menuItem(name)->icon().isNull(), qPrintable(name + " has no picture"));
        QCOMPARE(catalogue.windowTitle(), QString("Электронный учебник \"Velnoras\""));
    }

    void everyItemOpensItsPage_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QString>("page");
        for (const ExpectedPage& p : ExpectedPages)
            QTest::newRow(p.item) << p.item << QString::fromUtf8(p.caption) << p.parent << p.page;
    }

    // Includes the twelve "Контрольные вопросы" items, each in its own chapter and each
    // opening its own chapter's questions, and the pages whose names differ only in case
    // and extension ("test.mht", "Test.html") or carry a hyphen ("Gla5-1.mht").
    void everyItemOpensItsPage()
    {
        QFETCH(QString, item);
        QFETCH(QString, caption);
        QFETCH(QString, parent);
        QFETCH(QString, page);
        PageBookFixture fx;
        fx.start();
        CatalogueWindow& catalogue = fx.program().catalogueWindow();
        QAction* action = catalogue.menuItem(item);
        QVERIFY(action);
        QCOMPARE(shownText(action), caption);
        QCOMPARE(parentOf(action), parent);
        QVERIFY(!action->menu());

        fx.writeFile(page, "<html></html>");
        const QStringList startUp = fx.messages; // no video in this folder
        action->trigger();
        QCOMPARE(catalogue.pageView()->url(), QUrl::fromLocalFile(fx.path(page)));
        QCOMPARE(fx.messages, startUp);
    }

    void submenuItemsChangeNothing_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("parent");
        for (const ExpectedSubmenu& s : ExpectedSubmenus)
            QTest::newRow(s.item) << s.item << QString::fromUtf8(s.caption) << s.parent;
    }

    void submenuItemsChangeNothing()
    {
        QFETCH(QString, item);
        QFETCH(QString, caption);
        QFETCH(QString, parent);
        PageBookFixture fx;
        fx.start();
        CatalogueWindow& catalogue = fx.program().catalogueWindow();
        QAction* action = catalogue.menuItem(item);
        QVERIFY(action);
        QCOMPARE(shownText(action), caption);
        QCOMPARE(parentOf(action), parent);
        QVERIFY(action->menu());
        QVERIFY(!action->menu()->actions().isEmpty());

        action->trigger();
        action->menu()->menuAction()->trigger();
        QCOMPARE(catalogue.pageView()->url(), QUrl::fromLocalFile(fx.path("Doc1.mht")));
    }

    // The start page is loaded while the window is still hidden; "Вход" shows it.
    void startPageLoadsBeforeTheWindowShows()
    {
        PageBookFixture fx;
        fx.writeArchive("Doc1.mht", "Начало");
        fx.start();
        EntryScreen& entry = fx.program().entryScreen();
        CatalogueWindow& catalogue = fx.program().catalogueWindow();
        QVERIFY(!catalogue.isVisible());
        QCOMPARE(catalogue.pageView()->url(), QUrl::fromLocalFile(fx.path("Doc1.mht")));
        QSignalSpy loaded(catalogue.pageView(), &plat::WebView::loadFinished);
        QVERIFY(loaded.wait(LoadTimeout));
        QCOMPARE(loaded.first().first().toBool(), true);
        QVERIFY(!catalogue.isVisible());
        entry.enter();
        QVERIFY(catalogue.isVisible());
    }

    // Choosing the page already shown loads it again, without a message.
    void pagesLoadAgain()
    {
        PageBookFixture fx;
        fx.writeArchive("Og.mht", "Оглавление");
        fx.start();
        CatalogueWindow& catalogue = fx.program().catalogueWindow();
        const QStringList startUp = fx.messages;
        QSignalSpy loaded(catalogue.pageView(), &plat::WebView::loadFinished);
        QVERIFY(loaded.wait(LoadTimeout)); // the start page
        QCOMPARE(loaded.takeFirst().first().toBool(), true);

        catalogue.menuItem("contents")->trigger();
        QVERIFY(loaded.wait(LoadTimeout));
        catalogue.menuItem("contents")->trigger();
        QVERIFY(loaded.wait(LoadTimeout));
        QCOMPARE(loaded.size(), 2);
        QCOMPARE(loaded.at(0).first().toBool(), true);
        QCOMPARE(loaded.at(1).first().toBool(), true);
        QCOMPARE(fx.messages, startUp);
    }

    // A page that cannot be opened is named with its full path, in a box and in Russian
    // in the page area instead of a blank or English page; the next page opens as usual.
    void missingPageSaysWhichFile_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("folder"); // made where the page should be; empty: nothing
        QTest::addColumn<QString>("message");
        QTest::newRow("missing archive")
            << "contents" << QString() << "Не найдена страница учебника: %1/Og.mht";
        QTest::newRow("missing plain page")
            << "knowledgeCheck" << QString() << "Не найдена страница учебника: %1/Test.html";
        QTest::newRow("folder in its place") << "introduction"
                                             << "Vved.mht"
                                             << "Вместо страницы учебника в папке лежит каталог: %1/Vved.mht";
        QTest::newRow("start page") << QString() << QString() << "Не найдена страница учебника: %1/Doc1.mht";
    }

    void missingPageSaysWhichFile()
    {
        QFETCH(QString, item);
        QFETCH(QString, folder);
        QFETCH(QString, message);
        PageBookFixture fx;
        fx.writeArchive("Gl1.mht", "Глава 1");
        if (!folder.isEmpty()) QVERIFY(QDir(fx.folder()).mkpath(folder));
        if (item.isEmpty()) QVERIFY(QFile::remove(fx.path("Doc1.mht")));
        fx.start();
        CatalogueWindow& catalogue = fx.program().catalogueWindow();
        const QString expected = message.arg(fx.folder());
        if (!item.isEmpty()) {
            QSignalSpy started(catalogue.pageView(), &plat::WebView::loadFinished);
            QVERIFY(started.wait(LoadTimeout)); // the start page first
            catalogue.menuItem(item)->trigger();
        }
        QVERIFY2(fx.messages.contains(expected), qPrintable(fx.messages.join('\n')));
        QTRY_VERIFY_WITH_TIMEOUT(shownText(catalogue).contains(expected), LoadTimeout);
        QVERIFY2(shownText(catalogue).contains("Страница учебника не открылась"),
                 qPrintable(shownText(catalogue)));

        const qsizetype said = fx.messages.size();
        QSignalSpy loaded(catalogue.pageView(), &plat::WebView::loadFinished);
        catalogue.menuItem("section1Chapter1Question")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty() && shownText(catalogue).contains("Глава 1"), LoadTimeout);
        QCOMPARE(fx.messages.size(), said);
    }

    // Pages are looked for in the folder the program was started from, not where the
    // program file or any other book is.
    void pagesComeFromTheStartingFolder()
    {
        PageBookFixture fx;
        fx.writeArchive("Gl1.mht", "Не эта");
        fx.writeArchive("другая папка/Doc1.mht", "Начало");
        fx.writeArchive("другая папка/Gl1.mht", "Эта");
        fx.startIn("другая папка");
        CatalogueWindow& catalogue = fx.program().catalogueWindow();
        QCOMPARE(catalogue.pageView()->url(), QUrl::fromLocalFile(fx.path("другая папка/Doc1.mht")));
        catalogue.menuItem("section1Chapter1Question")->trigger();
        QCOMPARE(catalogue.pageView()->url(), QUrl::fromLocalFile(fx.path("другая папка/Gl1.mht")));
    }

    void letterCaseOfPageNames_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("opened");
        QTest::newRow("exact name") << QStringList{"Og.mht"} << "contents"
                                    << "Og.mht";
        QTest::newRow("other case only") << QStringList{"OG.MHT"} << "contents"
                                         << "OG.MHT";
        QTest::newRow("exact wins over other case") << QStringList{"og.mht", "Og.mht"} << "contents"
                                                    << "Og.mht";
        QTest::newRow("test.mht is not Test.html") << QStringList{"Test.html", "TEST.MHT"} << "testQuestions"
                                                   << "TEST.MHT";
    }

    void letterCaseOfPageNames()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, item);
        QFETCH(QString, opened);
        PageBookFixture fx;
        for (const QString& file : files)
            fx.writeFile(file, "<html></html>");
        fx.start();
        CatalogueWindow& catalogue = fx.program().catalogueWindow();
        catalogue.menuItem(item)->trigger();
        QCOMPARE(catalogue.pageView()->url(), QUrl::fromLocalFile(fx.path(opened)));
    }

    // Every caption of the menu bar and of its menus reads against its own panel, whether
    // the item is left alone, pointed at or open: a contrast of at least 4.5 to 1.
    void menuCaptionsReadInEveryState_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("onBar");
        QTest::addColumn<int>("state");
        const int normal = QStyle::State_Enabled;
        const int pointed = normal | QStyle::State_Selected;
        const int open = pointed | QStyle::State_Sunken;
        for (const char* item : {"contents", "video"}) { // a page and the video, both on the bar
            QTest::addRow("bar %s: normal", item) << item << true << normal;
            QTest::addRow("bar %s: pointed at", item) << item << true << pointed;
            QTest::addRow("bar %s: open", item) << item << true << open;
        }
        QTest::newRow("menu item: normal") << "section1Chapter1Question" << false << normal;
        QTest::newRow("menu item: pointed at") << "section1Chapter1Question" << false << pointed;
        QTest::newRow("menu item: pressed") << "section1Chapter1Question" << false << open;
    }

    void menuCaptionsReadInEveryState()
    {
        QFETCH(QString, item);
        QFETCH(bool, onBar);
        QFETCH(int, state);
        PageBookFixture fx;
        fx.start();
        EntryScreen& entry = fx.program().entryScreen();
        CatalogueWindow& catalogue = fx.program().catalogueWindow();
        entry.enter();
        QAction* action = catalogue.menuItem(item);
        QVERIFY(action);

        QWidget* widget = nullptr;
        QStyleOptionMenuItem option;
        if (onBar) {
            for (QMenuBar* row : catalogue.menuRows()->rows()) {
                if (row->actions().contains(action)) widget = row;
            }
            QVERIFY(widget);
            option.initFrom(widget);
            option.rect = QRect(QPoint(), static_cast<QMenuBar*>(widget)->actionGeometry(action).size());
            option.menuRect = widget->rect();
        } else {
            for (QObject* holder : action->associatedObjects()) {
                if (auto* menu = qobject_cast<QMenu*>(holder)) widget = menu;
            }
            QVERIFY(widget);
            widget->ensurePolished();
            widget->adjustSize();
            option.initFrom(widget);
            option.rect = QRect(QPoint(), static_cast<QMenu*>(widget)->actionGeometry(action).size());
            option.menuRect = widget->rect();
            option.maxIconWidth = widget->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, widget);
        }
        QVERIFY(!option.rect.isEmpty());
        option.state = QStyle::State(state);
        option.menuItemType = QStyleOptionMenuItem::Normal;
        option.checkType = QStyleOptionMenuItem::NotCheckable;
        option.text = action->text();
        option.icon = action->icon();
        const double ratio =
            captionContrast(widget, onBar ? QStyle::CE_MenuBarItem : QStyle::CE_MenuItem, option);
        QVERIFY2(ratio >= 4.5, qPrintable(QString::number(ratio)));
    }

    // Every item can be reached from the keyboard: a distinct Alt key within each menu.
    void everyMenuHasDistinctKeys()
    {
        PageBookFixture fx;
        fx.start();
        CatalogueWindow& catalogue = fx.program().catalogueWindow();
        QList<QList<QAction*>> menus{{}};
        for (QMenuBar* row : catalogue.menuRows()->rows())
            menus.first() += row->actions();
        for (QMenu* menu : catalogue.findChildren<QMenu*>())
            menus << menu->actions();
        for (const QList<QAction*>& actions : menus) {
            QSet<QChar> keys;
            for (QAction* action : actions) {
                const qsizetype mark = action->text().indexOf(QLatin1Char('&'));
                QVERIFY2(mark >= 0, qPrintable(action->text()));
                const QChar key = action->text().at(mark + 1).toLower();
                QVERIFY2(!keys.contains(key), qPrintable(action->text()));
                keys.insert(key);
            }
        }
        QCOMPARE(catalogue.menuItem("endProgram")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    }

    // The menu wraps onto further rows in a narrow window instead of hiding items.
    void narrowWindowWrapsTheMenu()
    {
        PageBookFixture fx;
        fx.start();
        CatalogueWindow& catalogue = fx.program().catalogueWindow();
        catalogue.resize(600, 400);
        catalogue.show();
        QTRY_VERIFY(catalogue.menuRows()->rows().size() >= 2);
        QCOMPARE(menuBarItems(catalogue).size(), 10);
        for (QMenuBar* row : catalogue.menuRows()->rows()) {
            for (QAction* action : row->actions())
                QVERIFY2(row->actionGeometry(action).right() <= row->width(),
                         qPrintable(action->objectName()));
        }
        catalogue.resize(1900, 600);
        QTRY_COMPARE(catalogue.menuRows()->rows().size(), 1);
    }
};

WEB_WINDOWS_TEST_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
