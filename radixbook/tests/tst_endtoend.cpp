// The real program under an X display: started from a course folder, the student opens
// the theory test from the tests panel with the keyboard, answers every question, reads
// the grade and opens the help with F1; then leaves through the exit question. Keys go in through xdotool;
// what the windows show is read as a screen reader reads it (AT-SPI).

#include "fixture.h"

#include "tests/endtoend.h"
#include "web/webview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

using endtoend::xdotool;

class EndToEndTest : public QObject
{
    Q_OBJECT

    // Starts the program from the course folder on the display, with its own accessibility
    // bus, and waits until its main window is up and active.
    static bool launch(RadixFixture& fx, endtoend::AccessibleProgram& program);

private Q_SLOTS:
    void theoryTestToItsGrade();
    void helpNeverTrapsTheStudent();
    void searchOpensThePageWithTheWordMarked();
};

namespace {

// Chromium marks the place it found in orange, the other places in yellow.
bool showsFoundMark(const QImage& screen)
{
    for (int y = 0; y < screen.height(); y += 2) {
        for (int x = 0; x < screen.width(); x += 2) {
            const QColor c = screen.pixelColor(x, y);
            if (c.red() > 230 && c.green() > 130 && c.green() < 170 && c.blue() < 80) return true;
        }
    }
    return false;
}

} // namespace

bool EndToEndTest::launch(RadixFixture& fx, endtoend::AccessibleProgram& program)
{
    QProcessEnvironment env = endtoend::onDisplay();
    // The search's index goes to a cache of the test's own.
    static QTemporaryDir cache;
    env.insert("XDG_CACHE_HOME", cache.path());
    // Numbers as in Russia: the grade's decimal separator is a comma. Window titles are not
    // looked at: without the locale installed, X gets them garbled.
    env.insert("LANG", "ru_RU.UTF-8");
    env.remove("LC_ALL");
    env.remove("LC_NUMERIC");
    if (::geteuid() == 0) env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (!program.start(QStringLiteral(RADIXBOOK_BINARY), fx.folder(), env)) return false;

    // The main window is up once its button is shown; the splash goes when the fade ends.
    if (program.shownText("ВЫХОД") != "ВЫХОД" || !program.gone("Заставка")) return false;
    const QString mainWindow = program.firstWindow();
    if (mainWindow.isEmpty()) return false;
    xdotool({"windowactivate", "--sync", mainWindow});
    return true;
}

void EndToEndTest::theoryTestToItsGrade()
{
    const QString missing = endtoend::missing({"xdotool", "dbus-run-session"}, true);
    if (!missing.isEmpty()) QSKIP(qPrintable(missing));

    RadixFixture fx;
    fx.writeQuestions("wopros.dll", {"Вопрос первый", "Вопрос второй", "Вопрос третий", "Вопрос четвёртый"});
    fx.writeText("otwet.dll", "A\nB\nA\nA\n");
    endtoend::AccessibleProgram program("radixbook", RADIXBOOK_PROBE);
    QVERIFY(launch(fx, program));

    // Enter is "Проверь себя"; the tests panel puts the focus on the theory test's button,
    // Space selects it and the test opens; Space again is "Начать".
    xdotool({"key", "Return"});
    QCOMPARE(program.shownText("Проверим знание"), QString("Проверим знание теории"));
    xdotool({"key", "space"});
    QCOMPARE(program.shownText("Начать"), QString("Начать"));
    xdotool({"key", "space"});
    QCOMPARE(program.shownText("Вопрос первый"), QString("Вопрос первый"));

    // "A" is selected from the start; Tab reaches "Далее", each Space answers "A".
    xdotool({"key", "Tab"});
    for (const QString question : {"Вопрос второй", "Вопрос третий", "Вопрос четвёртый"}) {
        xdotool({"key", "space"});
        QCOMPARE(program.shownText(question), question);
    }
    xdotool({"key", "space"});
    QCOMPARE(program.shownText("Ваша оценка"), QString("Ваша оценка - 3,75"));
    xdotool({"key", "Return"});
    QVERIFY(program.gone("Ваша оценка"));
    QVERIFY(program.gone("Перед Вами вопрос")); // the test window closed itself

    // The main window has the focus again, and F1 there opens the help.
    xdotool({"key", "F1"});
    QCOMPARE(program.shownText("Справка к учебнику"), QString("Справка к учебнику.\nНажмите F1."));

    // Leaving: "ВЫХОД", the question, OK; the program ends by itself.
    QVERIFY(program.press("ВЫХОД"));
    QCOMPARE(program.shownText("Вы действительно"), QString("Вы действительно хотите выйти из программы?"));
    QVERIFY(program.press("OK"));
    QVERIFY(program.process().waitForFinished(15000));
    QCOMPARE(program.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.process().exitCode(), 0);
}

void EndToEndTest::helpNeverTrapsTheStudent()
{
    // No window manager runs on the display: the help window must close by itself, and
    // its focus grab must leave every button of the test free for the mouse.
    const QString missing = endtoend::missing({"xdotool", "dbus-run-session"}, true);
    if (!missing.isEmpty()) QSKIP(qPrintable(missing));

    RadixFixture fx;
    fx.writeQuestions("wopros.dll", {"Вопрос первый", "Вопрос второй", "Вопрос третий"});
    fx.writeText("otwet.dll", "A\nB\nC\n");
    endtoend::AccessibleProgram program("radixbook", RADIXBOOK_PROBE);
    QVERIFY(launch(fx, program));
    const QString helpText = "Справка к учебнику";

    // F1 opens it, Esc closes it.
    xdotool({"key", "F1"});
    QVERIFY(!program.shownText(helpText).isEmpty());
    xdotool({"key", "Escape"});
    QVERIFY(program.gone(helpText));

    // Open again, and closed with a click on its own button.
    xdotool({"key", "F1"});
    QVERIFY(!program.shownText(helpText).isEmpty());
    QVERIFY(program.click("Закрыть"));
    QVERIFY(program.gone(helpText));

    // The theory test from the tests panel, then the help over it.
    xdotool({"key", "Return"});
    QCOMPARE(program.shownText("Проверим знание"), QString("Проверим знание теории"));
    xdotool({"key", "space"});
    QCOMPARE(program.shownText("Начать"), QString("Начать"));
    xdotool({"key", "F1"});
    QVERIFY(!program.shownText(helpText).isEmpty());

    // The mouse reaches "Начать" and then "Далее" with the help open.
    QVERIFY(program.click("Начать"));
    QCOMPARE(program.shownText("Вопрос первый"), QString("Вопрос первый"));
    QVERIFY(!program.shownText(helpText).isEmpty());
    QVERIFY(program.click("Далее"));
    QCOMPARE(program.shownText("Вопрос второй"), QString("Вопрос второй"));
    QVERIFY(!program.shownText(helpText).isEmpty());
}

// Ctrl+Shift+F, a word typed in one form, Enter: the page holding another form of it is
// listed, and Enter on it opens it in the textbook with that form marked.
void EndToEndTest::searchOpensThePageWithTheWordMarked()
{
    const QString missing = endtoend::missing({"xdotool", "dbus-run-session", "import", "xmodmap"}, true);
    if (!missing.isEmpty()) QSKIP(qPrintable(missing));

    RadixFixture fx;
    fx.writeText("Дроби.htm", "<html><head><title>Перевод дробей</title></head><body>"
                              "<h1>Перевод дробей</h1><p>Чтобы перевести дроби в двоичную систему, "
                              "умножают на два.</p></body></html>");
    fx.writeText("Целые.htm", "<html><head><title>Целые числа</title></head><body>"
                              "<p>Целое число делят на два.</p></body></html>");
    endtoend::AccessibleProgram program("radixbook", RADIXBOOK_PROBE);
    QVERIFY(launch(fx, program));
    QVERIFY(endtoend::mapCyrillicKeys());
    // Nothing of the textbook itself has the mark's colour.
    const QString shot = fx.path("screen.png");
    endtoend::run("import", {"-window", "root", shot});
    QVERIFY(!QImage(shot).isNull());
    QVERIFY(!showsFoundMark(QImage(shot)));

    xdotool({"key", "ctrl+shift+f"});
    QCOMPARE(program.shownText("Слова"), QString("Слова:"));
    xdotool({"type", "--delay", "60", "дробь"});
    QCOMPARE(program.shownText("дробь"), QString("дробь"));
    xdotool({"key", "Return"});
    QCOMPARE(program.shownText("Найдено страниц"), QString("Найдено страниц: 1. Enter открывает страницу."));
    QCOMPARE(program.shownText("Перевод дробей"), QString("Перевод дробей"));

    // Down reaches the results, Enter opens the first; the search window steps aside.
    xdotool({"key", "Down"});
    xdotool({"key", "Return"});
    QVERIFY(program.gone("Найдено страниц"));

    // The page as the student sees it, with the word marked (only that page holds it):
    // waited for, as the mark comes once the page has loaded.
    bool marked = false;
    QElapsedTimer t;
    t.start();
    while (!marked && t.elapsed() < 30000) {
        endtoend::run("import", {"-window", "root", shot});
        marked = showsFoundMark(QImage(shot));
        if (!marked) QTest::qWait(200);
    }
    QVERIFY2(marked, "the word found is not marked on the page");

    // Ctrl+Shift+F again: the results are still there.
    xdotool({"key", "ctrl+shift+f"});
    QCOMPARE(program.shownText("Найдено страниц"), QString("Найдено страниц: 1. Enter открывает страницу."));
    program.stop();
}

WEB_WINDOWS_TEST_MAIN(EndToEndTest)
#include "tst_endtoend.moc"
