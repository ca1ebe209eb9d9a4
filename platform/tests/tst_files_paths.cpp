// Stored names from course files resolved against a folder made here, command lines
// split without a shell, and programs started detached.

#include "files/paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace plat;

// Builds a small tree of empty files in m_dir once, before the first test, and the path tests only
// look names up in it. The tests that start a program use paths that are missing from it, or a
// folder of their own.
class TestFilesPaths : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    void touch(const QString& relative)
    {
        const QString full = m_dir.filePath(relative);
        // mkpath also succeeds for a folder that is already there, so files can share one. A
        // failed QVERIFY leaves only this helper, not the method that called it.
        QVERIFY(QDir().mkpath(QFileInfo(full).path()));
        QFile file(full);
        QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(full));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        touch("exact.txt");
        touch("Pictures/pic.jpg");
        touch("sub/deeper/Photo.JPG");
        touch("Уроки/Урок 1.htm");
        // These two names differ only in case, so the file system under m_dir has to tell them
        // apart.
        touch("twins/Same.txt");
        touch("twins/same.txt");
    }

    void programFolderIsTheStartFolder()
    {
        const QString atStart = programFolder();
        QCOMPARE(atStart, QDir::currentPath());
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(m_dir.path()));
        // The second call is made from m_dir and must still give the folder the program was
        // started in.
        const QString later = programFolder();
        // The old folder is set again before the comparison, as a failed QCOMPARE returns at once
        // and would leave the later tests in m_dir.
        QVERIFY(QDir::setCurrent(before));
        QCOMPARE(later, atStart);
    }

    void storedPath_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected"); // relative to the folder

        QTest::newRow("exact file") << "exact.txt"
                                    << "exact.txt";
        QTest::newRow("file in other case") << "EXACT.TXT"
                                            << "exact.txt";
        QTest::newRow("folder in other case") << "pictures\\pic.jpg"
                                              << "Pictures/pic.jpg";
        QTest::newRow("folder and file in other case") << "PICTURES/PIC.JPG"
                                                       << "Pictures/pic.jpg";
        QTest::newRow("deeper folders") << "sub\\deeper\\photo.jpg"
                                        << "sub/deeper/Photo.JPG";
        QTest::newRow("cyrillic in other case") << "УРОКИ\\урок 1.HTM"
                                                << "Уроки/Урок 1.htm";
        // The leading separator does not make the path absolute, and doubled ones count as one.
        QTest::newRow("stray and doubled separators") << "\\sub\\\\deeper//Photo.JPG"
                                                      << "sub/deeper/Photo.JPG";
        // Same.txt would match too if case were ignored, so the exact spelling has to be tried
        // first.
        QTest::newRow("exact name wins over a case twin") << "twins\\same.txt"
                                                          << "twins/same.txt";
        // Nothing matches, yet a path still comes back, with its separators turned into slashes.
        QTest::newRow("missing file") << "sub\\absent.jpg"
                                      << "sub/absent.jpg";
        // The plain name the data asked for, not a half-corrected one.
        QTest::newRow("missing under a case-different folder") << "pictures\\absent.jpg"
                                                               << "pictures/absent.jpg";
        QTest::newRow("missing folder") << "Pictures\\gone\\pic.jpg"
                                        << "Pictures/gone/pic.jpg";
        // Whatever a course file holds, the name stays inside the course folder.
        QTest::newRow("dot parts") << ".\\sub\\.\\deeper\\photo.jpg"
                                   << "sub/deeper/Photo.JPG";
        // The parent part takes back sub, and pictures is then matched whatever its case.
        QTest::newRow("parent part inside the folder") << "sub\\..\\pictures\\pic.jpg"
                                                       << "Pictures/pic.jpg";
        QTest::newRow("parent of the folder is dropped") << "..\\EXACT.TXT"
                                                         << "exact.txt";
        // The three parent parts have nothing to take back at the folder itself and are dropped,
        // so etc/passwd is left as a name inside m_dir.
        QTest::newRow("missing file above the folder") << "..\\..\\..\\etc\\passwd"
                                                       << "etc/passwd";
    }

    void storedPath()
    {
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        QCOMPARE(plat::storedPath(m_dir.path(), stored), m_dir.path() + "/" + expected);
    }

    void splitCommandLine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("program alone") << "notepad.exe" << QStringList{"notepad.exe"};
        QTest::newRow("runs of spaces") << "  prog  a \t b  " << QStringList{"prog", "a", "b"};
        // Backslashes are ordinary characters, and the quotes only hold the spaces together and
        // are not part of the result.
        QTest::newRow("quoted paths keep backslashes")
            << "\"C:\\Program Files\\Edit.exe\" \"my file.txt\""
            << QStringList{"C:\\Program Files\\Edit.exe", "my file.txt"};
        // The first quote opens, each doubled quote inside gives one quote character, and the last
        // one closes: «say "hi"» is a single argument.
        QTest::newRow("doubled quote inside quotes")
            << "prog \"say \"\"hi\"\"\"" << QStringList{"prog", "say \"hi\""};
        // A pair of quotes with nothing between them still counts as an argument, unlike a run of
        // spaces.
        QTest::newRow("empty quoted argument") << "prog \"\" x" << QStringList{"prog", "", "x"};
        // A quote in the middle of a word starts no new argument; it only makes the space in it
        // part of the word.
        QTest::newRow("quotes inside a word") << "a\"b c\"d" << QStringList{"ab cd"};
        // Without a closing quote the rest of the line is one argument, its trailing space
        // included.
        QTest::newRow("unterminated quote") << "prog \"to the end " << QStringList{"prog", "to the end "};
        QTest::newRow("no shell meaning") << "prog $HOME;rm *" << QStringList{"prog", "$HOME;rm", "*"};
        // No program name at all gives an empty list, so a caller has to check before taking the
        // first element.
        QTest::newRow("blank") << "   " << QStringList{};
    }

    void splitCommandLine()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, expected);
        QCOMPARE(plat::splitCommandLine(line), expected);
    }

    // The program runs in the given folder and is not waited for.
    void startProcessRunsProgram()
    {
        QTemporaryDir work;
        // touch gets a relative name, so the file appears in work only if the program really runs
        // in that folder.
        QVERIFY(startProcess("/bin/sh", {"-c", "touch started"}, work.path()));
        // startProcess returns before the program is done, so the check is repeated for a while
        // instead of made once.
        QTRY_VERIFY(QFile::exists(work.filePath("started")));
    }

    void startProcessRefuses_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("folder");
        QTest::newRow("missing program") << m_dir.filePath("no-such-program") << QString();
        QTest::newRow("empty program") << QString() << QString();
        // The program itself is a usual one on Unix systems, so the refusal has to come from the
        // folder.
        QTest::newRow("missing working folder") << "/bin/true" << m_dir.filePath("no-such-folder");
    }

    void startProcessRefuses()
    {
        QFETCH(QString, program);
        QFETCH(QString, folder);
        QVERIFY(!startProcess(program, {}, folder));
    }
};

// Nothing here needs fonts or windows, so the tests run with a QCoreApplication and no display.
QTEST_GUILESS_MAIN(TestFilesPaths)
#include "tst_files_paths.moc"
