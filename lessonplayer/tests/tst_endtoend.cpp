// The real program under an X display: started from a course folder, the student clicks
// the answer on the picture and the lesson ends in the results window.
#include "fixture.h"

#include "tests/endtoend.h"

#include <QProcess>
#include <QtTest>

using endtoend::waitForWindow;
using endtoend::xdotool;

class EndToEndTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void clickThroughToResults();
};

void EndToEndTest::clickThroughToResults()
{
    const QString missing = endtoend::missing({"xdotool"});
    if (!missing.isEmpty()) QSKIP(qPrintable(missing));

    LessonFixture fx;
    fx.writeFrames({LessonFixture::frame(1, {{"N_werno", 2}, {"N_Noy", 1}}),
                    LessonFixture::frame(2, {{"Image2", "EXIT"}})});
    fx.writeRegister({{{"Nom", 1}, {"Fio", "Учитель"}, {"Page", 1}, {"Word", "teach"}}});

    QProcess program;
    endtoend::start(program, QStringLiteral(LESSONPLAYER_BINARY), fx.folder());
    QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));

    // The splash: a double click opens the sign-in.
    const QString splash = waitForWindow("^zastavka", 20000);
    QVERIFY2(!splash.isEmpty(), "the splash did not appear");
    QTest::qWait(300);
    xdotool({"mousemove", "--window", splash, "400", "300", "click", "--repeat", "2", "--delay", "80", "1"});

    // A new student signs in with a code word, a name and a group.
    const QString signIn = waitForWindow("Регистрация", 10000);
    QVERIFY2(!signIn.isEmpty(), "the sign-in window did not appear");
    QTest::qWait(300);
    xdotool({"mousemove", "--window", signIn, "350", "27", "click", "1"});
    xdotool({"type", "--delay", "30", "sova7"});
    xdotool({"key", "Return"});
    QTest::qWait(500);
    xdotool({"mousemove", "--window", signIn, "370", "43", "click", "1"});
    xdotool({"type", "--delay", "30", "Petrov"});
    xdotool({"key", "Return"});
    xdotool({"type", "--delay", "30", "7B"});
    xdotool({"mousemove", "--window", signIn, "372", "135", "click", "1"});

    // The answer on the picture, inside the rectangle (100,100)-(200,200).
    const QString lessonWindow = waitForWindow("^Form1", 10000);
    QVERIFY2(!lessonWindow.isEmpty(), "the lesson window did not appear");
    QTest::qWait(500);
    xdotool({"mousemove", "--window", lessonWindow, "150", "150", "click", "1"});

    // The end-of-lesson frame opens the results; a click on their panel stores and ends.
    QTest::qWait(800);
    QVERIFY(waitForWindow("^Form1", 300).isEmpty());
    const QString results = waitForWindow(".", 5000);
    QVERIFY2(!results.isEmpty(), "the results window did not appear");
    const QString geometry = xdotool({"getwindowgeometry", "--shell", results});
    int w = 0, h = 0;
    for (const QString& line : geometry.split('\n')) {
        if (line.startsWith("WIDTH="))
            w = line.mid(6).toInt();
        if (line.startsWith("HEIGHT="))
            h = line.mid(7).toInt();
    }
    QVERIFY2(w > 100 && h > 60, qPrintable(geometry));
    xdotool({"mousemove", "--window", results, QString::number(w - 16), QString::number(h - 16), "click", "1"});
    QVERIFY2(program.waitForFinished(10000), "the program did not end after the results");

    const QVariantMap row = fx.registerRow("Petrov");
    QCOMPARE(row.value("Gruppa").toString(), QString("7B"));
    QCOMPARE(row.value("Nom").toInt(), 2);
    QCOMPARE(row.value("Page").toInt(), 2);
    QCOMPARE(row.value("Rejting").toDouble(), 1.0);
    QCOMPARE(row.value("ocenka").toDouble(), 0.0);
    QVERIFY(row.value("Word").toString().startsWith("argon2id:"));
}

QTEST_MAIN(EndToEndTest)
#include "tst_endtoend.moc"
