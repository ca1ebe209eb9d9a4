// Which folder a program opens at start: the folder named on the command line, else the
// current folder when it holds the program's files, else the last one used while it still
// does, else the person is asked. And the copy of an installed, read-only demo course.
#include "app/coursefolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using plat::FolderSource;

// Works on one temporary root that initTestCase fills before the other tests run, so the data rows
// can name folders by short paths under it. The choice and copy functions are called directly. The
// demo test adds its own folders later and leaves the earlier ones alone.
class CourseFolderTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_root;
    // Either name is enough to make a course folder: "course" holds just the first and "second"
    // just the other, and the rows below expect both to count.
    const QStringList m_files{QStringLiteral("wopr1.db"), QStringLiteral("Здравствуйте.htm")};

    // An empty name stays empty instead of turning into the root's own path. That is how a row
    // says "nothing remembered" or "no folder chosen".
    QString path(const QString& name) const { return name.isEmpty() ? QString() : m_root.filePath(name); }
    // The file is created empty and closed when f goes out of scope. A failed QVERIFY here marks
    // the test as failed but returns from this helper alone, so the caller carries on.
    static void touch(const QString& file)
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        const QDir root(m_root.path());
        for (const char* folder : {"course", "second", "plain", "named like a file"})
            QVERIFY(root.mkpath(QString::fromLatin1(folder)));
        touch(path("course/wopr1.db"));
        touch(path("second/Здравствуйте.htm"));
        // A folder of the file's name does not make a course folder; nor does another case.
        QVERIFY(root.mkpath(QStringLiteral("named like a file/wopr1.db")));
        touch(path("plain/WOPR1.DB"));
    }

    void choosesTheFolder_data()
    {
        QTest::addColumn<QString>("argument"); // as typed: relative to the current folder
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("lastUsed");
        QTest::addColumn<int>("source");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("lastUsedRead"); // the settings are read only when needed

        const int argument = int(FolderSource::Argument);
        const int current = int(FolderSource::Current);
        const int last = int(FolderSource::LastUsed);
        const int person = int(FolderSource::Person);
        // Typed in root/course, "../second" must come back as root/second, cleaned of its "..",
        // and without asking for the last used folder.
        QTest::newRow("argument, relative to the current folder")
            << "../second"
            << "course"
            << "course" << argument << "second" << false;
        QTest::newRow("argument wins even when it is not a course folder")
            << "plain"
            << ""
            << "course" << argument << "plain" << false;
        QTest::newRow("argument that is not there is still the choice (reported by the caller)")
            << "gone"
            << ""
            << "course" << argument << "gone" << false;
        QTest::newRow("current course folder") << ""
                                               << "course"
                                               << "second" << current << "course" << false;
        QTest::newRow("current by its other file") << ""
                                                   << "second"
                                                   << "course" << current << "second" << false;
        QTest::newRow("current is not one: the last used") << ""
                                                           << "plain"
                                                           << "course" << last << "course" << true;
        // The current folder does hold an entry called wopr1.db, but it is a directory, so the
        // choice falls through to "second".
        QTest::newRow("a folder named like the file is not one") << ""
                                                                 << "named like a file"
                                                                 << "second" << last << "second" << true;
        QTest::newRow("last used no longer a course folder: the person") << ""
                                                                         << "plain"
                                                                         << "plain" << person << "" << true;
        QTest::newRow("last used gone: the person") << ""
                                                    << "plain"
                                                    << "gone" << person << "" << true;
        QTest::newRow("nothing remembered: the person") << ""
                                                        << "plain"
                                                        << "" << person << "" << true;
    }

    void choosesTheFolder()
    {
        QFETCH(QString, argument);
        QFETCH(QString, current);
        QFETCH(QString, lastUsed);
        QFETCH(int, source);
        QFETCH(QString, folder);
        QFETCH(bool, lastUsedRead);

        // Set by the callback below, which is the one way the remembered folder reaches the
        // choice. It therefore shows whether the settings were consulted at all.
        bool read = false;
        // An empty current folder in a row stands for the root itself, which holds none of the
        // course files directly, so "plain" and "gone" resolve to the root's own subfolders.
        const plat::FolderChoice choice = plat::chooseCourseFolder(
            argument, current.isEmpty() ? m_root.path() : path(current),
            [&] {
                read = true;
                return path(lastUsed);
            },
            [&](const QString& f) { return plat::isCourseFolder(f, m_files); });
        QCOMPARE(int(choice.source), source);
        // For the rows that end with the person, path() gives an empty text and cleanPath keeps it
        // empty, so the chosen folder must be empty too.
        QCOMPARE(choice.folder, QDir::cleanPath(path(folder)));
        QCOMPARE(read, lastUsedRead);
    }

    void lastUsedIsRemembered()
    {
        // Must come before the first call that stores anything: from here on QStandardPaths
        // answers with its test locations, apart from the user's real ones.
        QStandardPaths::setTestModeEnabled(true);
        const QString command = QStringLiteral("tst_app_coursefolder");
        plat::rememberCourseFolder(command, path("course"));
        QCOMPARE(plat::lastUsedCourseFolder(command), path("course"));
        // A second folder for the same command replaces the first, it is not kept beside it.
        plat::rememberCourseFolder(command, path("second"));
        QCOMPARE(plat::lastUsedCourseFolder(command), path("second"));
    }

    // The installed demo is read-only; the copy must take the program's writes, and a
    // second copy never lands on the first.
    void demoCopyIsWritableAndNew()
    {
        const QDir root(m_root.path());
        QVERIFY(root.mkpath(QStringLiteral("demo/jpg")));
        touch(path("demo/wopr1.db"));
        touch(path("demo/jpg/1.jpg"));
        // Takes the owner's write permission from the sources. QFile::copy carries permissions
        // over, so a plain copy would leave the course read-only and fail the check at the end.
        for (const char* file : {"demo/wopr1.db", "demo/jpg/1.jpg"})
            QVERIFY(
                QFile::setPermissions(path(file), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        QVERIFY(root.mkpath(QStringLiteral("Документы")));

        const QString first = plat::copyDemoCourse(path("demo"), path("Документы"), QStringLiteral("Урок"));
        // The same arguments again: "Урок" is taken by now, so the name gets a number and becomes
        // "Урок 2".
        const QString second = plat::copyDemoCourse(path("demo"), path("Документы"), QStringLiteral("Урок"));
        QCOMPARE(first, path("Документы/Урок"));
        QCOMPARE(second, path("Документы/Урок 2"));
        for (const QString& copy : {first, second}) {
            QVERIFY(plat::isCourseFolder(copy, m_files));
            // By the permissions, not by opening: the tests may run as root, who writes anyway.
            for (const char* file : {"wopr1.db", "jpg/1.jpg"}) {
                // One file at the top and one in a subfolder, so the permissions have to be put
                // right all the way down the tree.
                const QString copied = QDir(copy).filePath(QString::fromLatin1(file));
                QVERIFY2(QFile::permissions(copied) & QFile::WriteOwner, qPrintable(copied));
            }
        }
    }
};

QTEST_GUILESS_MAIN(CourseFolderTest)
#include "tst_app_coursefolder.moc"
