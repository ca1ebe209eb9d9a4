// The real program under an X display: started from a course folder, the student clicks
// the answer on the picture and the lesson ends in the results window.
#include "fixture.h"

#include <QProcess>
#include <QtTest>

class EndToEndTest : public QObject
{
    Q_OBJECT

private:
    static QString xdotool(const QStringList& args)
    {
        QProcess p;
        p.start(QStringLiteral("xdotool"), args);
        p.waitForFinished(10000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    // The first visible window whose title matches, or empty after the timeout.
    static QString waitForWindow(const QString& title, int timeoutMs)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < timeoutMs) {
            const QString ids = xdotool({"search", "--onlyvisible", "--name", title});
            if (!ids.isEmpty())
                return ids.split('\n').first();
            QTest::qWait(200);
        }
        return {};
    }

private Q_SLOTS:
    void clickThroughToResults();
};

void EndToEndTest::clickThroughToResults()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        QSKIP("no X display (run under xvfb-run)");
    if (QStandardPaths::findExecutable("xdotool").isEmpty())
        QSKIP("xdotool is not installed");

    LessonFixture fx;
    fx.writeFrames({LessonFixture::frame(1, {{"N_werno", 2}, {"N_Noy", 1}}),
                    LessonFixture::frame(2, {{"Image2", "EXIT"}})});
    fx.writeRegister({{{"Nom", 1}, {"Fio", "Учитель"}, {"Page", 1}}});

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(fx.folder());
    program.start(QStringLiteral(LESSONPLAYER_BINARY), {});
    QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));

    const QString lessonWindow = waitForWindow("^Form1", 20000);
    QVERIFY2(!lessonWindow.isEmpty(), "the lesson window did not appear");
    QTest::qWait(500);
    // Inside the answer rectangle (100,100)-(200,200) of the picture.
    xdotool({"mousemove", "--window", lessonWindow, "150", "150", "click", "1"});

    const QString results = waitForWindow("Итог", 10000);
    QVERIFY2(!results.isEmpty(), "the results window did not appear");
    QVERIFY(waitForWindow("^Form1", 500).isEmpty()); // the lesson window is hidden

    program.kill();
    program.waitForFinished();
}

QTEST_MAIN(EndToEndTest)
#include "tst_endtoend.moc"
