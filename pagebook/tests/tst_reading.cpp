// Reading the book as in a help browser: the keys reach their commands with the keyboard
// in the page, back and forward go through the pages shown, the find bar counts matches,
// the page's size reaches the page and the next run, the last page reopens in its own
// folder, and printing prints the page shown or says why not.

#include "cataloguewindow.h"
#include "entryscreen.h"
#include "fixture.h"
#include "program.h"

#include "web/findbar.h"
#include "web/pagetools.h"
#include "web/webview.h"

#include "tests/pagescript.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPrinter>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <QtTest>

namespace {

using pagescript::evaluate;
using pagescript::LoadTimeout;
using pagescript::waitForPage;

// An ordinary page whose text holds the word three times, and page breaks that print it on
// `sheets` sheets.
QByteArray searchPage(int sheets = 1)
{
    // The word stands three times, once with a capital, and neither the title nor the text of the
    // added sheets contains it. The count stays 3 for any number of sheets.
    QString body = QStringLiteral("<p>Первый кварк.</p><p>Второй Кварк и третий кварк.</p>");
    // The paragraphs above are the first sheet, so the loop adds the rest: for 3 it appends "Лист
    // 2" and "Лист 3", for 1 nothing.
    for (int i = 1; i < sheets; ++i)
        body += QStringLiteral("<div style=\"page-break-before: always\">Лист %1</div>").arg(i + 1);
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Поиск</title></head>"
                          "<body>%1</body></html>")
        .arg(body)
        .toUtf8();
}

// The sheets of a PDF file as Qt's printer writes it: one page object each.
int pdfSheets(const QString& path)
{
    // A file that cannot be opened or is no PDF gives -1, which never equals an expected number of
    // sheets.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray bytes = f.readAll();
    if (!bytes.startsWith("%PDF")) return -1;
    // The lookahead leaves out "/Type /Pages", the node that gathers the pages; otherwise a file
    // of one sheet would count as two.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"));
    // Latin-1 turns each byte into one character, so the binary parts of the file cannot upset the
    // conversion.
    return int(QString::fromLatin1(bytes).count(page));
}

// The book window on screen and active, with the page it opens with and the keyboard in it.
void showReading(PageBookFixture& fx, const QString& page = QStringLiteral("Doc1.mht"))
{
    // The order matters: a window has to be active before a widget in it can hold the keyboard,
    // and the page has to be loaded before it is given the keyboard, because loading may take it
    // away. A failed QVERIFY leaves only this helper, with the test already marked as failed.
    CatalogueWindow& catalogue = fx.program().catalogueWindow();
    fx.program().entryScreen().enter();
    QVERIFY(QTest::qWaitForWindowActive(&catalogue));
    QVERIFY(waitForPage(catalogue.pageView(), fx.path(page)));
    catalogue.pageView()->focusPage();
    // The keyboard is held by a widget inside the view, hence the question about an ancestor.
    // While nothing has the focus the answer is false and the check tries again.
    QTRY_VERIFY(catalogue.pageView()->isAncestorOf(QApplication::focusWidget()));
}

// Doc1 → Og → Vved, as chosen from the menu.
void readThreePages(PageBookFixture& fx)
{
    // Needs Doc1 on screen and both other files in the folder. Each page is waited for before the
    // next is chosen, so that all three are really shown and end up in the history in this order.
    CatalogueWindow& catalogue = fx.program().catalogueWindow();
    catalogue.menuItem("contents")->trigger();
    QVERIFY(waitForPage(catalogue.pageView(), fx.path("Og.mht")));
    catalogue.menuItem("introduction")->trigger();
    QVERIFY(waitForPage(catalogue.pageView(), fx.path("Vved.mht")));
}

// Typed letter by letter, Russian ones too.
void typeText(QWidget* widget, const QString& text)
{
    for (const QChar c : text) {
        // The letter travels as the text of the event, with no key code, so no Russian keyboard
        // layout is needed. A press and a release for each letter make the field change step by
        // step, as under a reader's hands.
        QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Sends the key to whichever widget holds the keyboard, not to the window, so that the engine gets
// its chance to take the key before the command does.
void pressInPage(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // The engine may take the keyboard away from its widget as a page loads, and a reader
    // would click into the page again.
    if (!QApplication::focusWidget() && QApplication::activeWindow()) {
        if (auto* view = QApplication::activeWindow()->findChild<plat::WebView*>()) view->focusPage();
        QTRY_VERIFY(QApplication::focusWidget());
    }
    // Asked again, because the lines above may just have moved the keyboard.
    QWidget* focus = QApplication::focusWidget();
    QVERIFY(focus);
    QTest::keyClick(focus, key, modifiers);
}

} // namespace

// Every test builds its own fixture and runs the program inside this process, working its real
// widgets. Loading, searching and printing answer later through the event loop, so their results
// are waited for and not read at once. restart() gives a second run over the same folder and the
// same saved settings.
class TestReading : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each test from a first run: nothing remembered.
    void init() { QSettings(QStringLiteral("courseware"), QCoreApplication::applicationName()).clear(); }
    // The hook is static and outlives a test, and some hooks hold references to the test's local
    // variables. cleanup() runs after a failed test too, so no later test can call one of those.
    void cleanup() { plat::PageTools::setPrintDialogHook({}); }

    // With the keyboard in the page (where the engine takes most keys for itself), each
    // key runs its command, and only that one.
    void keysReachTheirCommands_data()
    {
        // Key and modifiers travel as plain numbers and are cast back to the Qt types before the
        // key is sent. The last column is the object name of the one action expected to fire.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("action");
        QTest::newRow("Alt+Left") << int(Qt::Key_Left) << int(Qt::AltModifier) << "pageBackAction";
        QTest::newRow("Alt+Right") << int(Qt::Key_Right) << int(Qt::AltModifier) << "pageForwardAction";
        QTest::newRow("Ctrl+F") << int(Qt::Key_F) << int(Qt::ControlModifier) << "pageFindAction";
        QTest::newRow("F3") << int(Qt::Key_F3) << 0 << "pageFindNextAction";
        QTest::newRow("Shift+F3") << int(Qt::Key_F3) << int(Qt::ShiftModifier) << "pageFindPreviousAction";
        QTest::newRow("Ctrl+plus") << int(Qt::Key_Plus) << int(Qt::ControlModifier) << "pageZoomInAction";
        QTest::newRow("Ctrl+= (plus without Shift)")
            << int(Qt::Key_Equal) << int(Qt::ControlModifier) << "pageZoomInAction";
        // A key on the keypad arrives with KeypadModifier added, which makes it another
        // combination than the row above although the command is the same.
        QTest::newRow("Ctrl+plus on the keypad")
            << int(Qt::Key_Plus) << int(Qt::ControlModifier | Qt::KeypadModifier) << "pageZoomInAction";
        QTest::newRow("Ctrl+minus") << int(Qt::Key_Minus) << int(Qt::ControlModifier) << "pageZoomOutAction";
        QTest::newRow("Ctrl+minus on the keypad")
            << int(Qt::Key_Minus) << int(Qt::ControlModifier | Qt::KeypadModifier) << "pageZoomOutAction";
        QTest::newRow("Ctrl+0") << int(Qt::Key_0) << int(Qt::ControlModifier) << "pageZoomResetAction";
        QTest::newRow("Ctrl+P") << int(Qt::Key_P) << int(Qt::ControlModifier) << "pagePrintAction";
    }
    void keysReachTheirCommands()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, action);
        PageBookFixture fx;
        fx.writeArchive("Og.mht", "Оглавление");
        fx.writeArchive("Vved.mht", "Введение");
        fx.start();
        showReading(fx);
        readThreePages(fx);
        CatalogueWindow& catalogue = fx.program().catalogueWindow();
        // From Vved back to Og leaves Doc1 behind and Vved ahead. Both commands have to be
        // enabled, since a disabled action would not fire for its key.
        catalogue.pageView()->back(); // both ways open
        QVERIFY(waitForPage(catalogue.pageView(), fx.path("Og.mht")));
        // Stands for a cancelled dialog, so the Ctrl+P row does not stop at a real one.
        plat::PageTools::setPrintDialogHook([](QPrinter&) { return false; });

        QList<QAction*> commands = catalogue.findChildren<QAction*>(QRegularExpression("^page.*Action$"));
        // Back, forward, find, next, previous, larger, smaller, normal size and print. A new
        // command named in this pattern needs this number raised and a row of its own above.
        QCOMPARE(commands.size(), 9);
        // Spies can be neither copied nor moved, hence the pointers. They stand in the same order
        // as the commands, which the loop at the end relies on.
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        for (QAction* command : commands) {
            QVERIFY2(command->isEnabled(), qPrintable(command->objectName()));
            spies.push_back(std::make_unique<QSignalSpy>(command, &QAction::triggered));
        }
        catalogue.pageView()->focusPage();
        QTRY_VERIFY(catalogue.pageView()->isAncestorOf(QApplication::focusWidget()));
        pressInPage(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // All nine are checked, not just the expected one: Shift+F3 has to count 1 for the
        // previous match and 0 for the next.
        for (size_t i = 0; i < spies.size(); ++i)
            QCOMPARE(spies[i]->size(), commands[int(i)]->objectName() == action ? 1 : 0);
    }

    // Each row: the steps after Doc1 → Og → Vved were chosen, then where the view is and
    // which ways are open.
    void backAndForward_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("canGoBack");
        QTest::addColumn<bool>("canGoForward");
        // The history is Doc1, Og, Vved with the view on the last, so only the way back is open.
        // The rows below move along this list: back, back, forward goes Og, Doc1, Og.
        QTest::newRow("as chosen") << QStringList{} << "Vved.mht" << true << false;
        QTest::newRow("back") << QStringList{"back"} << "Og.mht" << true << true;
        QTest::newRow("back to the start") << QStringList{"back", "back"} << "Doc1.mht" << false << true;
        QTest::newRow("back, back, forward")
            << QStringList{"back", "back", "forward"} << "Og.mht" << true << true;
        QTest::newRow("side button over the tool bar") << QStringList{"sideBack"} << "Og.mht" << true << true;
        QTest::newRow("side buttons back and forward")
            << QStringList{"sideBack", "sideForward"} << "Vved.mht" << true << false;
        QTest::newRow("tool bar buttons")
            << QStringList{"backButton", "backButton", "forwardButton"} << "Og.mht" << true << true;
        // At Doc1 the pages Og and Vved lie ahead; choosing Vved replaces them, so the history
        // becomes Doc1, Vved with nothing ahead.
        QTest::newRow("a page chosen after going back drops the way forward")
            << QStringList{"back", "back", "chooseVved"} << "Vved.mht" << true << false;
    }
    void backAndForward()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, page);
        QFETCH(bool, canGoBack);
        QFETCH(bool, canGoForward);
        PageBookFixture fx;
        fx.writeArchive("Og.mht", "Оглавление");
        fx.writeArchive("Vved.mht", "Введение");
        fx.start();
        showReading(fx);
        readThreePages(fx);
        CatalogueWindow& catalogue = fx.program().catalogueWindow();
        plat::PageTools* tools = catalogue.pageTools();
        plat::WebView* view = catalogue.pageView();
        QToolBar* bar = tools->toolBar();
        for (const QString& step : steps) {
            // Remembered so that the wait after the step can tell the new page from the one still
            // standing there.
            const QString before = view->shownPage();
            // Each kind of step takes its own way in: keys through the page, side buttons as a
            // mere press near the right end of the tool bar, outside the page, and the bar's
            // buttons by a left click.
            if (step == "back")
                pressInPage(Qt::Key_Left, Qt::AltModifier);
            else if (step == "forward")
                pressInPage(Qt::Key_Right, Qt::AltModifier);
            else if (step == "sideBack")
                QTest::mousePress(bar, Qt::BackButton, {}, QPoint(bar->width() - 5, 5));
            else if (step == "sideForward")
                QTest::mousePress(bar, Qt::ForwardButton, {}, QPoint(bar->width() - 5, 5));
            else if (step == "backButton")
                QTest::mouseClick(bar->widgetForAction(tools->backAction()), Qt::LeftButton);
            else if (step == "forwardButton")
                QTest::mouseClick(bar->widgetForAction(tools->forwardAction()), Qt::LeftButton);
            else if (step == "chooseVved")
                catalogue.menuItem("introduction")->trigger();
            // Without this wait the next line could be content with the old page. A choice from
            // the menu is not held to a change; for it the wait for the expected page after the
            // loop decides.
            QTRY_VERIFY_WITH_TIMEOUT(view->shownPage() != before || step == "chooseVved", LoadTimeout);
            QVERIFY(waitForPage(view, view->shownPage()));
        }
        QVERIFY(waitForPage(view, fx.path(page)));
        QCOMPARE(tools->backAction()->isEnabled(), canGoBack);
        QCOMPARE(tools->forwardAction()->isEnabled(), canGoForward);
        // The button a reader sees has to follow the state of its action.
        QCOMPARE(bar->widgetForAction(tools->backAction())->isEnabled(), canGoBack);
    }

    // The text is typed into the bar; Enter and Shift+Enter there, F3 and Shift+F3 anywhere.
    void findBarCountsMatches_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("count");
        QTest::newRow("first match") << "кварк" << QStringList{} << "1 из 3";
        QTest::newRow("Enter: the next") << "кварк" << QStringList{"Enter"} << "2 из 3";
        // Three times Enter goes from 1 to 2, to 3 and back to 1.
        QTest::newRow("past the last, round to the first")
            << "кварк" << QStringList{"Enter", "Enter", "Enter"} << "1 из 3";
        QTest::newRow("Shift+Enter: the previous, from the first to the last")
            << "кварк" << QStringList{"Shift+Enter"} << "3 из 3";
        // "page" is not a key: it moves the keyboard out of the bar and into the page, so F3 has
        // to work from there while the bar stays open.
        QTest::newRow("F3 in the page") << "кварк" << QStringList{"page", "F3"} << "2 из 3";
        QTest::newRow("Shift+F3 in the page") << "кварк" << QStringList{"page", "Shift+F3"} << "3 из 3";
        QTest::newRow("letter case ignored") << "КВАРК" << QStringList{} << "1 из 3";
        QTest::newRow("not on the page") << "глюон" << QStringList{} << "Не найдено";
        // The letters lie inside each of the three words, so a match need not be a whole word.
        QTest::newRow("part of a word") << "вар" << QStringList{} << "1 из 3";
    }
    void findBarCountsMatches()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, keys);
        QFETCH(QString, count);
        PageBookFixture fx;
        // Test.html is the page that the "knowledgeCheck" item opens.
        fx.writeFile("Test.html", searchPage());
        fx.start();
        showReading(fx);
        CatalogueWindow& catalogue = fx.program().catalogueWindow();
        catalogue.menuItem("knowledgeCheck")->trigger();
        QVERIFY(waitForPage(catalogue.pageView(), fx.path("Test.html")));
        catalogue.pageView()->focusPage();
        QTRY_VERIFY(catalogue.pageView()->isAncestorOf(QApplication::focusWidget()));

        pressInPage(Qt::Key_F, Qt::ControlModifier);
        plat::FindBar* bar = catalogue.pageTools()->findBar();
        QVERIFY(bar->isVisible());
        // Checked by itself, because the typing below goes straight to the field and would succeed
        // even if Ctrl+F had left the keyboard in the page.
        QCOMPARE(QApplication::focusWidget(), bar->textField());
        typeText(bar->textField(), text);
        QTRY_VERIFY_WITH_TIMEOUT(!bar->countText().isEmpty(), LoadTimeout);
        // The count before any of the row's keys is pressed: the first of three matches, except in
        // the row whose word is not on the page.
        const QString first = text == "глюон" ? "Не найдено" : "1 из 3";
        // Tried again until it settles, since an answer for part of the word may come first: the
        // single letter "к" stands six times on the page and would give "1 из 6".
        QTRY_COMPARE_WITH_TIMEOUT(bar->countText(), first, LoadTimeout);
        for (const QString& key : keys) {
            if (key == "page") {
                catalogue.pageView()->focusPage();
                QTRY_VERIFY(catalogue.pageView()->isAncestorOf(QApplication::focusWidget()));
                continue;
            }
            // With three matches each key moves the mark and so changes the text, which is what
            // the wait below relies on. A row with one match or none could not have keys.
            const QString before = bar->countText();
            if (key == "Enter")
                QTest::keyClick(bar->textField(), Qt::Key_Return);
            else if (key == "Shift+Enter")
                QTest::keyClick(bar->textField(), Qt::Key_Return, Qt::ShiftModifier);
            else if (key == "F3")
                pressInPage(Qt::Key_F3);
            else if (key == "Shift+F3")
                pressInPage(Qt::Key_F3, Qt::ShiftModifier);
            // Each step waits for its answer, as a reader waits to see the mark move.
            QTRY_VERIFY_WITH_TIMEOUT(bar->countText() != before, LoadTimeout);
        }
        QCOMPARE(bar->countText(), count);
        QVERIFY(bar->isVisible());
    }

    // A page chosen while the bar is open is searched too; Esc closes the bar and the
    // keyboard goes back to the page; Ctrl+F opens it again with the text selected.
    void findBarClosesAndComesBack()
    {
        PageBookFixture fx;
        fx.writeFile("Test.html", searchPage());
        fx.start();
        showReading(fx);
        CatalogueWindow& catalogue = fx.program().catalogueWindow();
        plat::FindBar* bar = catalogue.pageTools()->findBar();
        pressInPage(Qt::Key_F, Qt::ControlModifier);
        typeText(bar->textField(), "кварк");
        // This answer has to come before the page changes; it shows that the later count belongs
        // to the new page and not to a first search.
        QTRY_COMPARE_WITH_TIMEOUT(bar->countText(), QString("Не найдено"), LoadTimeout); // the start page
        catalogue.menuItem("knowledgeCheck")->trigger();
        // No key is pressed after the choice: the open bar searches the new page with the text it
        // already holds.
        QTRY_COMPARE_WITH_TIMEOUT(bar->countText(), QString("1 из 3"), LoadTimeout);

        QTest::keyClick(bar->textField(), Qt::Key_Escape);
        QVERIFY(!bar->isVisible());
        // The keyboard returns to the page through the event loop, so this is tried again, whereas
        // the bar itself is hidden at once.
        QTRY_VERIFY(catalogue.pageView()->isAncestorOf(QApplication::focusWidget()));
        pressInPage(Qt::Key_F, Qt::ControlModifier);
        QVERIFY(bar->isVisible());
        QCOMPARE(QApplication::focusWidget(), bar->textField());
        // Selected text is replaced by the first letter typed, so a new search needs no clearing.
        QCOMPARE(bar->textField()->selectedText(), QString("кварк"));
        QCOMPARE(bar->countText(), QString()); // the marks went with the bar
        QTest::keyClick(bar->textField(), Qt::Key_Return);
        // Only the total is checked, so the test does not depend on which of the three matches the
        // search starts from after the bar was closed.
        QTRY_VERIFY_WITH_TIMEOUT(bar->countText().endsWith(" из 3"), LoadTimeout);
        // The second way to close the bar, beside Esc.
        QTest::mouseClick(bar->closeButton(), Qt::LeftButton);
        QVERIFY(!bar->isVisible());
    }

    // The size chosen reaches the page (its width in CSS pixels shrinks), stays for the
    // next page, which Chromium would show at its own size, and for the next run.
    void pageSizeReachesThePageAndTheNextRun()
    {
        PageBookFixture fx;
        fx.writeArchive("Og.mht", "Оглавление");
        fx.start();
        showReading(fx);
        CatalogueWindow& catalogue = fx.program().catalogueWindow();
        plat::WebView* view = catalogue.pageView();
        // The page's width in CSS pixels times the size should give the width of the view: 1000
        // pixels at 1.25 leave 800, and 800 × 1.25 is 1000 again. Had the size not reached the
        // page, it would still say 1000 and miss by 250, far beyond the 24 allowed.
        const auto widthAtSize = [view](double zoom) {
            const int inner = evaluate(view, "document.documentElement.clientWidth").toInt();
            return qAbs(inner * zoom - view->width()) <= 24; // a scroll bar may take its part
        };
        QVERIFY(widthAtSize(1.0));
        // Two steps from 100 %: to 110 % and then to 125 %.
        pressInPage(Qt::Key_Plus, Qt::ControlModifier);
        pressInPage(Qt::Key_Plus, Qt::ControlModifier);
        QCOMPARE(view->zoomFactor(), 1.25);
        QCOMPARE(catalogue.pageTools()->zoomResetAction()->text(), QString("125 %"));
        // The factor and the label change with the key, but the page lays itself out again later,
        // so its width is tried again until it fits.
        QTRY_VERIFY_WITH_TIMEOUT(widthAtSize(1.25), LoadTimeout);
        catalogue.menuItem("contents")->trigger();
        QVERIFY(waitForPage(view, fx.path("Og.mht")));
        // Measured on the newly loaded page, to catch a size that was lost in loading.
        QTRY_VERIFY_WITH_TIMEOUT(widthAtSize(1.25), LoadTimeout);

        fx.restart();
        showReading(fx, "Og.mht");
        // Taken anew, because the restart replaces the program and its windows. widthAtSize still
        // holds the earlier view, so the sum is written out again for this one.
        plat::WebView* next = fx.program().catalogueWindow().pageView();
        QCOMPARE(next->zoomFactor(), 1.25);
        QCOMPARE(fx.program().catalogueWindow().pageTools()->zoomResetAction()->text(), QString("125 %"));
        QTRY_VERIFY_WITH_TIMEOUT(
            qAbs(evaluate(next, "document.documentElement.clientWidth").toInt() * 1.25 - next->width()) <= 24,
            LoadTimeout);
        pressInPage(Qt::Key_0, Qt::ControlModifier);
        QCOMPARE(next->zoomFactor(), 1.0);
        // Going back to 100 % has to be remembered as well; otherwise this run would come up at
        // 1.25 again.
        fx.restart();
        QCOMPARE(fx.program().catalogueWindow().pageView()->zoomFactor(), 1.0);
    }

    // Each row: what the reader did in the first run, then the page the next run opens.
    void lastPageReopens_data()
    {
        // The first column holds steps separated by spaces, carried out in order; the second is
        // the file the next run has to show.
        QTest::addColumn<QString>("done");
        QTest::addColumn<QString>("reopened");
        QTest::newRow("a page chosen") << "choose"
                                       << "Og.mht";
        QTest::newRow("a page chosen, then back to the start") << "choose back"
                                                               << "Doc1.mht";
        QTest::newRow("a page reached by going forward") << "choose back forward"
                                                         << "Og.mht";
        // The page is remembered, but its file is gone by the next run, which falls back to the
        // start page.
        QTest::newRow("the page removed since") << "choose remove"
                                                << "Doc1.mht";
        QTest::newRow("a page that is missing") << "missing"
                                                << "Og.mht";
        QTest::newRow("another folder of the same program") << "choose elsewhere"
                                                            << "Doc1.mht";
    }
    void lastPageReopens()
    {
        QFETCH(QString, done);
        QFETCH(QString, reopened);
        PageBookFixture fx;
        fx.writeArchive("Og.mht", "Оглавление");
        fx.start();
        showReading(fx);
        plat::WebView* view = fx.program().catalogueWindow().pageView();
        // "elsewhere" matches no branch in this loop; it is dealt with after it.
        for (const QString& step : done.split(' ')) {
            if (step == "choose") {
                fx.program().catalogueWindow().menuItem("contents")->trigger();
                QVERIFY(waitForPage(view, fx.path("Og.mht")));
            } else if (step == "back") {
                view->back();
                QVERIFY(waitForPage(view, fx.path("Doc1.mht")));
            } else if (step == "forward") {
                view->forward();
                QVERIFY(waitForPage(view, fx.path("Og.mht")));
            } else if (step == "remove") {
                // Removed while it is on screen, so only the next run finds it gone.
                QVERIFY(QFile::remove(fx.path("Og.mht")));
            } else if (step == "missing") {
                fx.program().catalogueWindow().menuItem("contents")->trigger();
                QVERIFY(waitForPage(view, fx.path("Og.mht")));
                // A page that does not open is shown as text and leaves the last page as it was.
                QVERIFY(!QFile::exists(fx.path("Vved.mht")));
                fx.program().catalogueWindow().menuItem("introduction")->trigger();
                // An empty shownPage() is the sign of a page that did not open; the message has to
                // name the file asked for.
                QTRY_VERIFY_WITH_TIMEOUT(view->shownPage().isEmpty(), LoadTimeout);
                QVERIFY(fx.messages.last().contains("Vved.mht"));
            }
        }
        // The other folder has an Og.mht of its own. If the last page were remembered by its name
        // alone, this run would reopen Og; the start page shows that the folder counts too.
        if (done.endsWith("elsewhere")) {
            PageBookFixture other;
            other.writeArchive("Og.mht", "Оглавление");
            other.start();
            QVERIFY(waitForPage(other.program().catalogueWindow().pageView(), other.path(reopened)));
            return;
        }
        fx.restart();
        // The entry screen is not passed here: the view already holds its page after the restart.
        QVERIFY(waitForPage(fx.program().catalogueWindow().pageView(), fx.path(reopened)));
    }

    // Each row: the page printed and where to; the sheets of the PDF file, or the message.
    void printsThePageShown_data()
    {
        QTest::addColumn<int>("sheets");
        QTest::addColumn<bool>("writable");
        QTest::newRow("one sheet") << 1 << true;
        QTest::newRow("three sheets") << 3 << true;
        QTest::newRow("a file that cannot be written") << 1 << false;
    }
    void printsThePageShown()
    {
        QFETCH(int, sheets);
        QFETCH(bool, writable);
        PageBookFixture fx;
        fx.writeFile("Test.html", searchPage(sheets));
        fx.start();
        showReading(fx);
        CatalogueWindow& catalogue = fx.program().catalogueWindow();
        catalogue.menuItem("knowledgeCheck")->trigger();
        QVERIFY(waitForPage(catalogue.pageView(), fx.path("Test.html")));
        // The folder in this path is never made, so the printer cannot create the file.
        const QString pdf = writable ? fx.path("page.pdf") : fx.path("no such folder/page.pdf");
        int asked = 0;
        // Plays the reader at the print dialog: it sets up the printer and returns true to go
        // ahead. The count shows that the dialog came up once.
        plat::PageTools::setPrintDialogHook([&](QPrinter& printer) {
            ++asked;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return true;
        });
        // Set up before the key is pressed, so that the signal cannot be missed.
        QSignalSpy printed(catalogue.pageView(), &plat::WebView::printFinished);
        // Messages from the start of the program may already be in the list, so only what printing
        // adds is judged.
        const QStringList before = fx.messages;
        pressInPage(Qt::Key_P, Qt::ControlModifier);
        // The dialog is asked within the key press, so its count is ready here; the printing
        // itself goes on after that and is waited for below.
        QCOMPARE(asked, 1);
        QVERIFY(!catalogue.pageTools()->printAction()->isEnabled()); // one page at a time
        QVERIFY(printed.wait(LoadTimeout));
        QVERIFY(catalogue.pageTools()->printAction()->isEnabled());
        // The signal carries whether the printing succeeded.
        QCOMPARE(printed.first().first().toBool(), writable);
        if (writable) {
            QCOMPARE(fx.messages, before);
            QCOMPARE(pdfSheets(pdf), sheets);
        } else {
            // A failure adds exactly one message, which names the page by its full path and says
            // that it was not printed.
            QCOMPARE(fx.messages.size(), before.size() + 1);
            QVERIFY2(fx.messages.last().contains(fx.path("Test.html")), qPrintable(fx.messages.last()));
            QVERIFY2(fx.messages.last().contains("не напечатана"), qPrintable(fx.messages.last()));
        }
    }

    // A print dialog cancelled prints nothing and leaves the command ready for the next try.
    void cancelledPrintPrintsNothing()
    {
        PageBookFixture fx;
        fx.start();
        showReading(fx);
        CatalogueWindow& catalogue = fx.program().catalogueWindow();
        int asked = 0;
        // Returning false means cancelled.
        plat::PageTools::setPrintDialogHook([&](QPrinter&) {
            ++asked;
            return false;
        });
        QSignalSpy printed(catalogue.pageView(), &plat::WebView::printFinished);
        const QStringList before = fx.messages; // no video in this folder
        pressInPage(Qt::Key_P, Qt::ControlModifier);
        // Enabled again straight away, as no printing has begun; the second Ctrl+P proves it by
        // bringing the dialog up once more.
        QVERIFY(catalogue.pageTools()->printAction()->isEnabled());
        pressInPage(Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(asked, 2);
        // Lets queued events run first, so that a late signal or message would be seen by the
        // checks below.
        QCoreApplication::processEvents();
        QVERIFY(printed.isEmpty());
        QCOMPARE(fx.messages, before);
    }
};

WEB_WINDOWS_TEST_MAIN(TestReading)
#include "tst_reading.moc"
