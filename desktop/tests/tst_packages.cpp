// The packages as a school's computer gets them: each .deb unpacked into a scratch root
// (dpkg-deb -x), its menu entry and metainfo checked by the desktop's tools, and each
// program started from there on a copy of its package's demo course: it finds its modules
// beside its bin/ folder and its course in the copy, shows its first window, and ends
// when that window is closed as a desktop closes it.
#include "tests/endtoend.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <X11/Xlib.h>

namespace {

// What a desktop's close button does: WM_DELETE_WINDOW to the window.
bool askToClose(const QString& window)
{
    // A null name takes the display from the DISPLAY variable of the test's own process. Each call
    // opens its own connection and closes it again, so nothing is kept between tests.
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    // The window number arrives as decimal text, as xdotool prints it. Text that is not a number
    // becomes 0, which is no window.
    event.xclient.window = window.toULong();
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    // Format 32 makes Xlib read the data as longs, so the atom and the time go into data.l even
    // where a long has 64 bits.
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask and no propagation the event goes to the client that created the
    // window. A nonzero result means only that the request was encoded, not that the program acted
    // on it, so the caller still has to wait for the process to end.
    const bool sent = XSendEvent(display, event.xclient.window, False, NoEventMask, &event) != 0;
    XFlush(display);
    XCloseDisplay(display);
    return sent;
}

// One window number per line of output. Empty parts are dropped, so no output gives an empty list,
// not a list holding one empty string, and callers can test isEmpty().
QStringList visibleWindowsOf(qint64 pid)
{
    return endtoend::xdotool({"search", "--onlyvisible", "--pid", QString::number(pid)})
        .split('\n', Qt::SkipEmptyParts);
}

} // namespace

// All tests share the one unpacked tree: initTestCase fills it before any of them runs, and when
// it skips or fails none of them runs. Each start of a program gets a temporary folder of its own
// for its course and settings, so the tests do not depend on one another's order.
class PackagesTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_root;
    // The usr folder of the unpacked tree, under which bin, sbin and share are looked up. Empty
    // until initTestCase has unpacked every package.
    QString m_usr;

private Q_SLOTS:
    void initTestCase()
    {
        const QString missing = endtoend::missing({"xdotool", "dpkg-deb"});
        if (!missing.isEmpty()) QSKIP(qPrintable(missing));
        QVERIFY(m_root.isValid());
        const QDir packages(QStringLiteral(COURSEWARE_PACKAGES_DIR));
        const QStringList debs = packages.entryList({"*.deb"}, QDir::Files);
        // An exact count, so both a package that was not built and a second build of one left in
        // the folder stop the run. The seven are the rows of dependsOnWhatIsLoaded_data: a new
        // package changes both places.
        QVERIFY2(debs.size() == 7, qPrintable("packages found: " + debs.join(' ')));
        for (const QString& deb : debs) {
            // Starts as a failure, so a run that never sets the code cannot pass for a success.
            int code = -1;
            // All packages go into the same root and so lie together as on an installed system.
            // Option -x only extracts files: no maintainer script runs and no dependency is
            // checked or installed, so what the programs depend on must already be on this
            // machine.
            endtoend::run("dpkg-deb", {"-x", packages.filePath(deb), m_root.path()}, {}, &code);
            QVERIFY2(code == 0, qPrintable(deb));
        }
        m_usr = m_root.filePath("usr");
    }

    // What the libraries do not tell dpkg-shlibdeps: the plugins and data loaded at run time.
    void dependsOnWhatIsLoaded_data()
    {
        QTest::addColumn<QString>("package");
        QTest::addColumn<QStringList>("needs");
        const QStringList common{"fonts-dejavu-core", "qt6-translations-l10n"};
        QTest::newRow("lessonplayer")
            << "lessonplayer"
            << common + QStringList{"courseware-webengine", "courseware-gstreamer", "pxlib1"};
        QTest::newRow("radixbook") << "radixbook" << common + QStringList{"courseware-webengine"};
        QTest::newRow("pagebook") << "pagebook"
                                  << common + QStringList{"courseware-webengine", "courseware-gstreamer"};
        QTest::newRow("medstock") << "medstock" << common;
        QTest::newRow("courseware-webengine")
            << "courseware-webengine" << QStringList{"libqt6webenginecore6-bin", "libqt6webenginecore6"};
        QTest::newRow("courseware-gstreamer")
            << "courseware-gstreamer"
            << QStringList{"gstreamer1.0-plugins-base", "gstreamer1.0-plugins-good",
                           "gstreamer1.0-plugins-bad", "timgm6mb-soundfont", "libgstreamer1.0-0"};
        QTest::newRow("courseware-server")
            << "courseware-server" << QStringList{"postgresql-client-15", "python3"};
    }

    void dependsOnWhatIsLoaded()
    {
        QFETCH(QString, package);
        QFETCH(QStringList, needs);
        const QDir packages(QStringLiteral(COURSEWARE_PACKAGES_DIR));
        // The underscore ends the package name in a .deb's file name, so a package whose name
        // merely begins the same way is not matched.
        const QStringList debs = packages.entryList({package + "_*.deb"}, QDir::Files);
        QCOMPARE(debs.size(), 1);
        int code = -1;
        const QString depends =
            endtoend::run("dpkg-deb", {"-f", packages.filePath(debs.first()), "Depends"}, {}, &code);
        QCOMPARE(code, 0);
        QStringList names;
        // Only the name before the first space is kept: "python3 (>= 3.9), pxlib1" gives python3
        // and pxlib1. Of alternatives written "a | b" only a is seen.
        for (const QString& item : depends.split(',', Qt::SkipEmptyParts))
            names << item.trimmed().section(' ', 0, 0);
        // One-sided: further dependencies, such as those found from the libraries, are allowed.
        for (const QString& need : needs)
            QVERIFY2(names.contains(need), qPrintable(need + " not in " + depends));
    }

    // The administrator's set-up script as the package installs it: it finds the tables'
    // files under share/ and prepares a register on the tests' own server.
    void theServerSetUpRunsFromThePackage()
    {
        const QString admin = qEnvironmentVariable("COURSEWARE_TEST_SERVER_ADMIN");
        if (admin.isEmpty()) QSKIP("COURSEWARE_TEST_SERVER_ADMIN is not set: no test server");
        QVERIFY(QFile::exists(m_usr + "/share/courseware/server/register.sql"));
        // Picks one value out of a "key=value key=value" string: from "host=db port=5433", port
        // gives 5433. The '=' in the comparison keeps host from matching hostaddr, and a key that
        // is absent gives an empty string. Values must not contain spaces, as the string is split
        // there.
        auto keyword = [&](const char* key) {
            for (const QString& pair : admin.split(' ', Qt::SkipEmptyParts))
                if (pair.startsWith(QLatin1String(key) + '=')) return pair.section('=', 1);
            return QString();
        };
        // The process number keeps two runs on the same server apart, and letters, digits and
        // underscores need no quoting in SQL.
        const QString name = QStringLiteral("package_%1").arg(QCoreApplication::applicationPid());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("COURSEWARE_ROLE_PASSWORD", "package-test-1");
        int code = -1;
        const QString out =
            endtoend::run(m_usr + "/sbin/courseware-setup-server",
                          {"--register", "--database", name, "--role", name, "--host", keyword("host"),
                           "--port", keyword("port"), "--user", keyword("user")},
                          env, &code);
        const QString drop = QStringLiteral("DROP DATABASE IF EXISTS %1; DROP ROLE IF EXISTS %1;").arg(name);
        endtoend::run("psql", {"-X", "-q", admin, "-c", drop}, {}, nullptr);
        QVERIFY2(code == 0 && out.contains(QStringLiteral("dbname = %1").arg(name)), qPrintable(out));
    }

    void entriesAreValid()
    {
        QStringList args = QDir(m_usr + "/share/applications").entryList({"*.desktop"}, QDir::Files);
        for (QString& file : args)
            file = m_usr + "/share/applications/" + file;
        QCOMPARE(args.size(), 5);
        args << "--";
        for (const QString& file : QDir(m_usr + "/share/metainfo").entryList({"*.metainfo.xml"}, QDir::Files))
            args << m_usr + "/share/metainfo/" + file;
        // Five menu entries, the "--" that divides the two kinds of file, and five metainfo files.
        QCOMPARE(args.size(), 11);
        QProcess validate;
        // Both output streams are joined, so the message of a failed check holds everything the
        // script said.
        validate.setProcessChannelMode(QProcess::MergedChannels);
        validate.start(QStringLiteral(COURSEWARE_VALIDATE_SCRIPT), args);
        QVERIFY(validate.waitForFinished(60000));
        QVERIFY2(validate.exitCode() == 0, validate.readAll().constData());
    }

    void startsOnItsDemo_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("package");
        // A regular expression anchored at both ends, so a window whose title only contains these
        // words is not taken for the main one.
        QTest::addColumn<QString>("mainWindow"); // the title of the window whose closing ends it
        QTest::newRow("lessonplayer") << "lessonplayer"
                                      << "lessonplayer"
                                      << "^zastavka$";
        // The splash gives way to the textbook window by itself.
        QTest::newRow("radixbook") << "radixbook"
                                   << "radixbook"
                                   << "^Тестирование$";
        QTest::newRow("pagebook") << "pagebook"
                                  << "pagebook"
                                  << "^Загрузочная форма$";
        QTest::newRow("pagebook-short") << "pagebook-short"
                                        << "pagebook"
                                        << "^Загрузочная форма$";
        QTest::newRow("medstock") << "medstock"
                                  << "medstock"
                                  << "^Аптека$";
    }

    void startsOnItsDemo()
    {
        QFETCH(QString, program);
        QFETCH(QString, package);
        QFETCH(QString, mainWindow);
        const QString demo = m_usr + "/share/" + package + "/demo";
        QVERIFY2(QFileInfo(demo).isDir(), qPrintable(demo));
        // Declared before the process, so destroyed after it: when a check returns early, QProcess
        // kills the program before its folder is removed.
        QTemporaryDir scratch;
        const QString course = scratch.filePath("course");
        int code = -1;
        // The target must not exist yet: cp then makes it the copy itself, where an existing
        // folder would receive the copy as course/demo.
        endtoend::run("cp", {"-r", demo, course}, {}, &code);
        QCOMPARE(code, 0);

        QProcessEnvironment env = endtoend::onDisplay();
        env.insert("XDG_CONFIG_HOME", scratch.filePath("config"));
        QProcess process;
        process.setProcessEnvironment(env);
        // The parent of the course, not the course itself, so the check of the current directory
        // below passes only if the program moved there on its own.
        process.setWorkingDirectory(scratch.path());
        process.start(m_usr + "/bin/" + program, {course});
        QVERIFY(process.waitForStarted());

        QTRY_VERIFY_WITH_TIMEOUT(!visibleWindowsOf(process.processId()).isEmpty(), 60000);
        // The kernel reports the directory with symbolic links resolved, so the temporary path
        // must contain none for the two to be equal.
        QCOMPARE(QFileInfo(QStringLiteral("/proc/%1/cwd").arg(process.processId())).symLinkTarget(), course);

        // Closed as a desktop closes it; a program that asks first ("Вы действительно хотите
        // выйти?") is answered with Enter, its default.
        const QString window = endtoend::waitForWindow(mainWindow, 60000);
        QVERIFY2(!window.isEmpty(), "the program's main window did not appear");
        // Taken before the close request: a window that is not in this list later on counts as the
        // program's question and gets Enter, while those already open get no key.
        const QStringList windows = visibleWindowsOf(process.processId());
        QVERIFY(askToClose(window));
        QElapsedTimer waited;
        waited.start();
        // The wait for the end is also the pause between two looks for new windows, half a second
        // each, for about a minute at most.
        while (!process.waitForFinished(500) && waited.elapsed() < 60000) {
            const QStringList now = visibleWindowsOf(process.processId());
            for (const QString& window : now) {
                if (!windows.contains(window)) endtoend::xdotool({"key", "--window", window, "Return"});
            }
        }
        // The loop ends either way, by exit or by timeout, and the state tells which.
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
            QFAIL("the program did not end when its window was closed");
        }
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
    }

    // The first start with no course anywhere: the start dialog offers the demo course,
    // Enter (its default) copies it into the documents folder, and the program opens the copy.
    void firstStartCopiesTheDemo()
    {
        QTemporaryDir home;
        const QString elsewhere = home.filePath("elsewhere");
        QVERIFY(QDir().mkpath(elsewhere));
        QProcessEnvironment env = endtoend::onDisplay();
        env.insert("HOME", home.path());
        env.insert("XDG_CONFIG_HOME", home.filePath(".config"));
        QProcess process;
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(elsewhere);
        process.start(m_usr + "/bin/medstock", {});
        QVERIFY(process.waitForStarted());

        // Runs on every return from here on, also from a failed check, and before the home folder
        // declared above is deleted. This test does not look at how the program ends.
        const auto stop = qScopeGuard([&process] {
            process.kill();
            process.waitForFinished();
        });
        const QString dialog = endtoend::waitForWindow("^Реестр лекарств$", 60000);
        // Only for the log: which windows did appear and what the program wrote, gathered while it
        // still runs, since the check below ends the test.
        if (dialog.isEmpty()) {
            for (const QString& w : visibleWindowsOf(process.processId()))
                qWarning("window %s: %s", qPrintable(w), qPrintable(endtoend::xdotool({"getwindowname", w})));
            qWarning("%s", process.readAllStandardError().constData());
        }
        QVERIFY2(!dialog.isEmpty(), "the start dialog did not appear");
        QVERIFY(endtoend::waitForFocus(dialog, 10000));
        // The box may take a key only once it is drawn: Enter again until the register opens.
        QString register_;
        for (int tries = 0; tries < 20 && register_.isEmpty(); ++tries) {
            // Enter goes to whichever window has the keyboard, so it is sent only when the dialog
            // has just been seen. Otherwise a late key could land in the register. With 20 tries
            // of up to 1 and 3 seconds the waits add up to about 80 seconds.
            if (!endtoend::waitForWindow("^Реестр лекарств$", 1000).isEmpty())
                endtoend::xdotool({"key", "Return"});
            register_ = endtoend::waitForWindow("^Аптека$", 3000);
        }
        QVERIFY2(!register_.isEmpty(), "the register did not open");

        const QString copy = home.filePath(QStringLiteral("Documents/Реестр лекарств (демонстрация)"));
        // The program was started in another folder without an argument, so this directory shows
        // that it opened the copy and not the demo inside the package.
        QCOMPARE(QFileInfo(QStringLiteral("/proc/%1/cwd").arg(process.processId())).symLinkTarget(), copy);
        // Being there is not enough: a copy can keep the read-only permission of the file it was
        // made from.
        QVERIFY(QFileInfo(copy + "/vuviza.mdb").isWritable());
    }
};

// The test draws nothing itself, so it needs only a QCoreApplication; the windows belong to the
// programs it starts.
QTEST_GUILESS_MAIN(PackagesTest)
#include "tst_packages.moc"
