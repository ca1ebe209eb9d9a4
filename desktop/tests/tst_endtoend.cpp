// The real programs, started as a desktop menu or a terminal starts them: from some other
// folder, with the course folder on the command line, with none (the current folder, then
// the last one used). A program has opened a folder when it runs there (its current
// directory, where it looks for every file) and its first window is on the display.
#include "tests/endtoend.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

class StartFolderTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_root;

    QString path(const QString& name) const { return m_root.filePath(name); }

    static QString programsFolder()
    {
        const QString given = qEnvironmentVariable("COURSEWARE_PROGRAMS_DIR");
        return given.isEmpty() ? QStringLiteral(COURSEWARE_PROGRAMS_DIR) : given;
    }

    // A visible window of the process, or empty after the timeout.
    static QString waitForWindowOf(qint64 pid, int timeoutMs)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < timeoutMs) {
            const QString found =
                endtoend::xdotool({"search", "--onlyvisible", "--pid", QString::number(pid)})
                    .section('\n', 0, 0);
            if (!found.isEmpty()) return found;
            QTest::qWait(100);
        }
        return {};
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString missing = endtoend::missing({"xdotool"});
        if (!missing.isEmpty()) QSKIP(qPrintable(missing));
        QVERIFY(m_root.isValid());
    }

    void opensTheFolder_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("file");    // what makes the course folder one
        QTest::addColumn<QString>("started"); // "argument", "current" or "last used"

        const QList<std::pair<const char*, const char*>> programs{{"medstock", "vuviza.mdb"},
                                                                  {"lessonplayer", "wopr1.db"},
                                                                  {"radixbook", "Здравствуйте.htm"},
                                                                  {"pagebook", "Doc1.mht"},
                                                                  {"pagebook-short", "Og.mht"}};
        for (const auto& [program, file] : programs)
            QTest::addRow("%s, folder argument", program) << program << file << "argument";
        QTest::newRow("medstock in its course folder") << "medstock"
                                                       << "vuviza.mdb"
                                                       << "current";
        QTest::newRow("medstock, the last folder used") << "medstock"
                                                        << "vuviza.mdb"
                                                        << "last used";
    }

    void opensTheFolder()
    {
        QFETCH(QString, program);
        QFETCH(QString, file);
        QFETCH(QString, started);
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_');

        // The course folder and a folder elsewhere, which is not a course folder.
        const QString course = path(tag + QStringLiteral("/Курс ") + program);
        const QString elsewhere = path(tag + QStringLiteral("/elsewhere"));
        const QString config = path(tag + QStringLiteral("/config"));
        for (const QString& folder : {course, elsewhere, config})
            QVERIFY(QDir().mkpath(folder));
        {
            // The file need only be there: the program is stopped once its window shows.
            QFile marker(QDir(course).filePath(file));
            QVERIFY(marker.open(QIODevice::WriteOnly));
        }
        QProcessEnvironment env = endtoend::onDisplay();
        env.insert("XDG_CONFIG_HOME", config);
        if (started == "last used") {
            QSettings remembered(config + QStringLiteral("/courseware/") + program + QStringLiteral(".conf"),
                                 QSettings::IniFormat);
            remembered.setValue("lastCourseFolder", course);
        }

        QProcess process;
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(started == "current" ? course : elsewhere);
        process.start(QDir(programsFolder()).filePath(program),
                      started == "argument" ? QStringList{course} : QStringList{});
        QVERIFY(process.waitForStarted());
        const QString window = waitForWindowOf(process.processId(), 60000);
        const QString runsIn =
            QFileInfo(QStringLiteral("/proc/%1/cwd").arg(process.processId())).symLinkTarget();
        // Remembered once the window is up.
        const auto remembered = [&] {
            return QSettings(config + QStringLiteral("/courseware/") + program + QStringLiteral(".conf"),
                             QSettings::IniFormat)
                .value("lastCourseFolder")
                .toString();
        };
        QElapsedTimer waited;
        waited.start();
        while (remembered() != course && waited.elapsed() < 10000)
            QTest::qWait(50);
        process.kill();
        process.waitForFinished();
        QVERIFY2(!window.isEmpty(), "no window of the program appeared");
        QCOMPARE(runsIn, course);
        QCOMPARE(remembered(), course);
    }

    // «Файл → Открыть папку курса…» (Ctrl+O): the folder typed into the chooser; the program
    // ends as «Выход» ends it and starts again there.
    void opensAnotherFolder()
    {
        const QString first = path("another/first");
        const QString second = path("another/second");
        // Real registers (the demo generator's), so no error box takes the keyboard.
        for (const QString& folder : {first, second}) {
            int code = -1;
            endtoend::run(QDir(programsFolder()).filePath("medstock-demo"), {folder}, {}, &code);
            QCOMPARE(code, 0);
        }
        QProcessEnvironment env = endtoend::onDisplay();
        env.insert("XDG_CONFIG_HOME", path("another/config"));
        QProcess process;
        process.setProcessEnvironment(env);
        // The program started again keeps the output of the first, as from a terminal; a
        // pipe would be closed with the first program, and the second's first message fatal.
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(path("another/stderr.log"));
        process.start(QDir(programsFolder()).filePath("medstock"), {first});
        QVERIFY(process.waitForStarted());
        const QString window = endtoend::waitForWindow("^Аптека$", 60000);
        QVERIFY2(!window.isEmpty(), "the register did not open");
        // Without a window manager a click gives the window the keyboard.
        endtoend::xdotool({"mousemove", "--window", window, "800", "8", "click", "1"});
        endtoend::xdotool({"key", "Escape"});
        QVERIFY(endtoend::waitForFocus(window, 10000));
        endtoend::xdotool({"key", "ctrl+o"});
        const QString chooser = endtoend::waitForWindow("^Открыть папку курса$", 20000);
        QVERIFY2(!chooser.isEmpty(), "the folder chooser did not open");
        QVERIFY(endtoend::waitForFocus(chooser, 10000));
        endtoend::xdotool({"type", "--delay", "20", second});
        endtoend::xdotool({"key", "Return"});
        QVERIFY2(process.waitForFinished(30000), "the program did not end");
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);

        const QString again = endtoend::waitForWindow("^Аптека$", 60000);
        QVERIFY2(!again.isEmpty(), "the program did not start again");
        const qint64 pid = endtoend::xdotool({"getwindowpid", again}).toLongLong();
        QVERIFY(pid > 0 && pid != process.processId());
        const QString runsIn = QFileInfo(QStringLiteral("/proc/%1/cwd").arg(pid)).symLinkTarget();
        ::kill(pid_t(pid), SIGKILL);
        QCOMPARE(runsIn, second);
    }

    // A folder argument that is not a folder: the reason, with the full path, on stderr and
    // in a box; nothing is opened.
    void refusesWhatIsNotAFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("said");
        QTest::newRow("not there") << "нет такой"
                                   << "Папка курса не найдена: %1";
        QTest::newRow("a file") << "vuviza.mdb"
                                << "Указан файл, а не папка курса: %1";
    }

    void refusesWhatIsNotAFolder()
    {
        QFETCH(QString, name);
        QFETCH(QString, said);
        const QString elsewhere = path("refused");
        QVERIFY(QDir().mkpath(elsewhere));
        QFile(QDir(elsewhere).filePath("vuviza.mdb")).open(QIODevice::WriteOnly);
        QProcess process;
        QProcessEnvironment env = endtoend::onDisplay();
        env.insert("XDG_CONFIG_HOME", path("refused-config"));
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(elsewhere);
        process.start(QDir(programsFolder()).filePath("medstock"), {name});
        QVERIFY(process.waitForStarted());
        const QString box = waitForWindowOf(process.processId(), 60000);
        const QString err = QString::fromUtf8(process.readAllStandardError());
        process.kill();
        process.waitForFinished();
        QVERIFY2(!box.isEmpty(), "no box");
        QVERIFY2(err.contains(said.arg(QDir(elsewhere).filePath(name))), qPrintable(err));
        QVERIFY(!QFileInfo::exists(path("refused-config/courseware/medstock.conf")));
    }

    // Without a display: --help and --version are answered.
    void answersTheCommandLine_data()
    {
        QTest::addColumn<QString>("program");
        for (const char* program : {"lessonplayer", "radixbook", "pagebook", "pagebook-short", "medstock"})
            QTest::newRow(program) << program;
    }

    void answersTheCommandLine()
    {
        QFETCH(QString, program);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        int code = -1;
        const QString binary = QDir(programsFolder()).filePath(program);
        const QString help = endtoend::run(binary, {"--help"}, env, &code);
        QCOMPARE(code, 0);
        QVERIFY2(help.startsWith(QStringLiteral("Использование: %1 [ПАПКА]").arg(program)), qPrintable(help));
        QVERIFY(help.contains("--version"));
        const QString version = endtoend::run(binary, {"--version"}, env, &code);
        QCOMPARE(code, 0);
        QVERIFY2(
            QRegularExpression(QStringLiteral("^%1 \\d+\\.\\d+").arg(QRegularExpression::escape(program)))
                .match(version)
                .hasMatch(),
            qPrintable(version));
    }
};

QTEST_GUILESS_MAIN(StartFolderTest)
#include "tst_endtoend.moc"
