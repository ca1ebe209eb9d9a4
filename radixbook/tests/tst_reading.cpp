// Reading the textbook's pages as in a help browser: Enter in the find bar looks for the
// next match and presses no button of the window, the reading keys rest while the tests
// panel covers the page, and the page reached by a link reopens at the next run at the
// size chosen.

#include "fixture.h"
#include "program.h"
#include "textbookwindow.h"

#include "web/findbar.h"
#include "web/pagetools.h"
#include "web/webview.h"

#include "tests/pagescript.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <QtTest>

namespace {

using pagescript::evaluate;
using pagescript::LoadTimeout;
using pagescript::waitForPage;

void writePages(RadixFixture& fx)
{
    fx.writeText(
        "Здравствуйте.htm",
        "<html><head><meta charset=\"windows-1251\"><title>Начало</title></head><body>"
        "<p>Двоичная система, восьмеричная система.</p><p><a id=\"next\" href=\"Урок 1.htm\">Урок 1</a></p>"
        "</body></html>");
    fx.writeText("Урок 1.htm", "<html><head><meta charset=\"windows-1251\"><title>Урок</title></head><body>"
                               "<p>Урок первый.</p></body></html>");
}

// The main window shown and active, its start page loaded, the keyboard in the page.
void showReading(RadixFixture& fx, const QString& page)
{
    fx.showMain();
    QVERIFY(QTest::qWaitForWindowActive(fx.textbook()));
    QVERIFY(waitForPage(fx.textbook()->pageView(), fx.path(page)));
    fx.textbook()->pageView()->focusPage();
    QTRY_VERIFY(fx.textbook()->pageView()->isAncestorOf(QApplication::focusWidget()));
}

void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* focus = QApplication::focusWidget();
    QVERIFY(focus);
    QTest::keyClick(focus, key, modifiers);
}

} // namespace

class ReadingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each test from a first run: nothing remembered.
    void init() { QSettings(QStringLiteral("courseware"), QCoreApplication::applicationName()).clear(); }
    void cleanup() { plat::PageTools::setPrintDialogHook({}); }

    // Enter is the window's key for «Проверь себя»; in the find bar it looks for the next
    // match and the tests panel stays away.
    void enterInTheFindBarSearches_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("count");
        QTest::newRow("Enter") << int(Qt::Key_Return) << 0 << "2 из 2";
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << "2 из 2";
        QTest::newRow("Shift+Enter") << int(Qt::Key_Return) << int(Qt::ShiftModifier) << "2 из 2";
    }
    void enterInTheFindBarSearches()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, count);
        RadixFixture fx;
        writePages(fx);
        fx.start();
        showReading(fx, "Здравствуйте.htm");
        plat::FindBar* bar = fx.textbook()->pageTools()->findBar();
        press(Qt::Key_F, Qt::ControlModifier);
        QVERIFY(bar->isVisible());
        bar->textField()->setText("система");
        QTRY_COMPARE_WITH_TIMEOUT(bar->countText(), QString("1 из 2"), LoadTimeout);
        QTest::keyClick(bar->textField(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QTRY_COMPARE_WITH_TIMEOUT(bar->countText(), count, LoadTimeout);
        QVERIFY(!fx.textbook()->testsPanel()->isVisible());
        QCOMPARE(QApplication::focusWidget(), bar->textField());
        QTest::keyClick(bar->textField(), Qt::Key_Escape);
        QVERIFY(!bar->isVisible());
        QVERIFY(fx.textbook()->isVisible()); // Esc closed the bar, not the window
    }

    // While the tests panel covers the page the reading keys do nothing; back at the pages
    // they work again.
    void readingKeysRestUnderTheTestsPanel_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Ctrl+F") << int(Qt::Key_F) << int(Qt::ControlModifier);
        QTest::newRow("Ctrl+plus") << int(Qt::Key_Plus) << int(Qt::ControlModifier);
        QTest::newRow("Ctrl+minus") << int(Qt::Key_Minus) << int(Qt::ControlModifier);
        QTest::newRow("Ctrl+P") << int(Qt::Key_P) << int(Qt::ControlModifier);
        QTest::newRow("Alt+Left") << int(Qt::Key_Left) << int(Qt::AltModifier);
    }
    void readingKeysRestUnderTheTestsPanel()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        RadixFixture fx;
        writePages(fx);
        fx.start();
        showReading(fx, "Здравствуйте.htm");
        TextbookWindow* window = fx.textbook();
        plat::WebView* view = window->pageView();
        // Opened by the program: a page a script left without the reader's click would be
        // skipped on the way back.
        view->navigate(fx.path("Урок 1.htm"));
        QVERIFY(waitForPage(view, fx.path("Урок 1.htm")));
        int printDialogs = 0;
        plat::PageTools::setPrintDialogHook([&](QPrinter&) {
            ++printDialogs;
            return false;
        });
        const auto nothingHappened = [&] {
            return !window->pageTools()->findBar()->isVisible() && view->zoomFactor() == 1.0 &&
                   printDialogs == 0 && view->shownPage() == fx.path("Урок 1.htm");
        };

        QTest::mouseClick(window->checkYourselfButton(), Qt::LeftButton);
        QVERIFY(window->testsPanel()->isVisible());
        // Keys in the page behind the panel (the arrow keys on the panel's choices choose).
        view->focusPage();
        QTRY_VERIFY(view->isAncestorOf(QApplication::focusWidget()));
        press(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCoreApplication::processEvents();
        QVERIFY(nothingHappened());

        QTest::mouseClick(window->backButton(), Qt::LeftButton);
        window->pageView()->focusPage();
        QTRY_VERIFY(view->isAncestorOf(QApplication::focusWidget()));
        press(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QTRY_VERIFY_WITH_TIMEOUT(!nothingHappened(), LoadTimeout);
    }

    // The page a link led to opens at the next start, at the size chosen; a page removed
    // since leaves the start page.
    void lastPageAndSizeAtTheNextRun()
    {
        RadixFixture fx;
        writePages(fx);
        fx.start();
        showReading(fx, "Здравствуйте.htm");
        plat::WebView* view = fx.textbook()->pageView();
        evaluate(view, "document.getElementById('next').click()");
        QVERIFY(waitForPage(view, fx.path("Урок 1.htm")));
        press(Qt::Key_Minus, Qt::ControlModifier);
        QCOMPARE(view->zoomFactor(), 0.9);

        fx.restart();
        showReading(fx, "Урок 1.htm");
        QCOMPARE(fx.textbook()->pageView()->zoomFactor(), 0.9);
        QCOMPARE(fx.textbook()->pageTools()->zoomResetAction()->text(), QString("90 %"));
        QVERIFY(fx.messages().isEmpty());

        fx.remove("Урок 1.htm");
        fx.restart();
        showReading(fx, "Здравствуйте.htm");
    }
};

WEB_WINDOWS_TEST_MAIN(ReadingTest)
#include "tst_reading.moc"
