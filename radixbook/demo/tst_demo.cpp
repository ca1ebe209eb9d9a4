// Checks the demo course folder as the textbook will meet it: windows-1251 files with
// CR LF, enough questions with an answer line each, pages whose links all lead somewhere,
// and both tests taken to a full grade through the program's own windows.

#include "democourse.h"
#include "fixture.h"

#include "helpwindow.h"
#include "practicetestwindow.h"
#include "theorytestwindow.h"

#include "text/encoding.h"
#include "web/webview.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

namespace {

// A file that can't be opened gives the same empty result as an empty file, so a test that cares
// has to check for emptiness itself.
QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs the generator program as a separate process and returns its exit code. A crash becomes -1,
// which can't be confused with the codes 0, 1 and 2 that the tests expect.
int runGenerator(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(RADIXBOOK_DEMO), args);
    p.waitForFinished(30000);
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// Maps each file name to its whole contents, so comparing two snapshots catches added, missing and
// changed files alike. Subfolders are not entered.
QMap<QString, QByteArray> snapshot(const QString& folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(it.fileName(), bytesOf(path));
    }
    return files;
}

} // namespace

// Qt Test runs initTestCase first and then the other slots in the order declared. The file checks
// share the one folder generated there, while the window test writes a course of its own into the
// fixture's folder.
class DemoTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Set by initTestCase, inside m_dir, so it is removed together with that temporary folder. The
    // Cyrillic name also makes the generator cope with a non-ASCII path.
    QString m_folder;

    QStringList lines(const QString& name) const
    {
        return plat::splitLines(plat::decodeCp1251(bytesOf(m_folder + '/' + name)));
    }
    // Counts separator lines, those starting with five asterisks, as the number of questions.
    int blocks(const QString& name) const
    {
        int count = 0;
        for (const QString& line : lines(name))
            count += line.startsWith("*****");
        return count;
    }

private Q_SLOTS:
    void initTestCase();
    void generatorIsRepeatable();
    void courseTextFiles_data();
    void courseTextFiles();
    void theoryQuestions();
    void practiceAnswers();
    void pageLinks();
    void bothTestsThroughTheWindows();
};

void DemoTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_folder = m_dir.filePath("учебник");
    QCOMPARE(runGenerator({m_folder}), 0);
}

// The second run writes over a folder that is already filled and must leave the same bytes. The
// remaining checks pin the failure codes: 2 without a folder argument, 1 when the folder can't be
// made.
void DemoTest::generatorIsRepeatable()
{
    const auto first = snapshot(m_folder);
    QCOMPARE(runGenerator({m_folder}), 0);
    QCOMPARE(snapshot(m_folder), first);
    QCOMPARE(runGenerator({}), 2);
    QFile blocker(m_dir.filePath("файл"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // "файл" is an ordinary file, so no folder can be created beneath it.
    QCOMPARE(runGenerator({m_dir.filePath("файл/папка")}), 1);
}

void DemoTest::courseTextFiles_data()
{
    QTest::addColumn<QString>("name");
    for (const char* name : {"wopros.dll", "otwet.dll", "wopros1.dll", "otwet1.dll", "Справка.txt"})
        QTest::newRow(name) << QString::fromUtf8(name);
}

void DemoTest::courseTextFiles()
{
    QFETCH(QString, name);
    const QByteArray bytes = bytesOf(m_folder + '/' + name);
    QVERIFY(!bytes.isEmpty());
    QVERIFY(bytes.endsWith("\r\n"));
    // Equal counts of LF, CR and CR LF mean that neither character stands alone. For example,
    // "a\r\nb\n" has two LF but one CR LF and fails.
    QCOMPARE(bytes.count("\n"), bytes.count("\r\n"));
    QCOMPARE(bytes.count("\r"), bytes.count("\r\n"));
    // Text in windows-1251, not UTF-8: it survives the round trip through the code page.
    const QString text = plat::decodeCp1251(bytes);
    QCOMPARE(plat::encodeCp1251(text), bytes);
    // Both answer files are exempt, since they hold only letters or digits and no Russian words.
    if (!name.startsWith("otwet")) QVERIFY(text.contains(QRegularExpression("[а-яА-Я]{4}")));
}

void DemoTest::theoryQuestions()
{
    const QStringList answers = lines("otwet.dll");
    QVERIFY(blocks("wopros.dll") >= 10);
    QCOMPARE(answers.size(), blocks("wopros.dll"));
    QSet<QString> letters;
    for (const QString& a : answers) {
        QVERIFY2(QStringList({"A", "B", "C", "D", "E"}).contains(a), qPrintable(a));
        letters << a;
    }
    QCOMPARE(letters.size(), 5); // every letter is right somewhere
    // Every question offers the five options in order.
    const QString text = lines("wopros.dll").join('\n');
    // The pattern swallows the whole separator line with its line break, so each piece holds one
    // question and its options. Empty pieces next to a separator are dropped.
    for (const QString& block : text.split(QRegularExpression("\\*{5}[^\\n]*\\n?"), Qt::SkipEmptyParts)) {
        int at = 0;
        for (const char* option : {"\nA) ", "\nB) ", "\nC) ", "\nD) ", "\nE) "}) {
            // Each search starts where the previous option was found. If C) stood before B),
            // looking for C) from B)'s place would give -1 and fail the check below.
            const int found = int(block.indexOf(QLatin1String(option), at));
            QVERIFY2(found > at || (at == 0 && found >= 0), qPrintable(block));
            at = found;
        }
    }
}

void DemoTest::practiceAnswers()
{
    const QStringList answers = lines("otwet1.dll");
    QVERIFY(blocks("wopros1.dll") >= 10);
    QCOMPARE(answers.size(), blocks("wopros1.dll"));
    // Spaces, lower-case letters and a base in brackets all fail this pattern, in line with the
    // rule printed under the practice questions.
    for (const QString& a : answers)
        QVERIFY2(QRegularExpression("^[0-9A-F]+$").match(a).hasMatch(), qPrintable(a));
    // The first conversion, checked by hand: 1101(2) is 13.
    QVERIFY(lines("wopros1.dll").first().contains("1101(2)"));
    QCOMPARE(answers.first(), QString("13"));
}

// Walks the pages breadth first from the start page. Each link or picture target must exist, but
// only .htm targets are queued to be read in turn.
void DemoTest::pageLinks()
{
    const QDir dir(m_folder);
    QVERIFY(dir.exists("Здравствуйте.htm"));
    QSet<QString> reached{"Здравствуйте.htm"};
    QStringList queue{"Здравствуйте.htm"};
    // Group 1 is the target. A link containing # does not match at all, so links to anchors are
    // not followed.
    const QRegularExpression link("(?:href|src)=\"([^\"#]+)\"");
    while (!queue.isEmpty()) {
        const QString page = queue.takeFirst();
        const QString html = QString::fromUtf8(bytesOf(dir.filePath(page)));
        QVERIFY2(html.contains("<meta charset=\"utf-8\">"), qPrintable(page));
        for (auto it = link.globalMatch(html); it.hasNext();) {
            const QString target = it.next().captured(1);
            QVERIFY2(dir.exists(target), qPrintable(page + " → " + target));
            // Pages link back to each other, and the reached set keeps a page from being queued
            // twice, so the loop ends.
            if (target.endsWith(".htm") && !reached.contains(target)) {
                reached << target;
                queue << target;
            }
        }
    }
    // Every page is reached from the start page.
    QCOMPARE(reached.size(), int(dir.entryList({"*.htm"}, QDir::Files).size()));
    QVERIFY(reached.size() >= 5);
}

// Plays both tests as a student would, taking each reply from the run's own answer lines, so every
// answer is right and the grade must be 5. The course has to be written before fx.start(), because
// the program loads its files from that folder.
void DemoTest::bothTestsThroughTheWindows()
{
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    RadixFixture fx;
    demo::writeCourse(fx.folder());
    fx.start();
    QVERIFY2(fx.boxes.isEmpty(), qPrintable(fx.messages().join('\n')));
    QCOMPARE(fx.help()->textView()->toPlainText(), demo::helpText());

    fx.theory()->showActive();
    QTest::mouseClick(fx.theory()->startButton(), Qt::LeftButton);
    for (const QString& letter : fx.theory()->run().answerLines) {
        QVERIFY(fx.theory()->questionDisplay()->toPlainText().contains("\nA) "));
        // Only the first character of the answer line picks the button.
        fx.theory()->letterButton(letter.left(1))->setChecked(true);
        QTest::mouseClick(fx.theory()->nextButton(), Qt::LeftButton);
    }
    QCOMPARE(fx.messages(), QStringList{"Ваша оценка - 5"});

    fx.practice()->showActive();
    QTest::mouseClick(fx.practice()->startButton(), Qt::LeftButton);
    for (const QString& answer : fx.practice()->run().answerLines) {
        QVERIFY(!fx.practice()->questionDisplay()->toPlainText().isEmpty());
        fx.practice()->answerField()->setText(answer);
        QTest::mouseClick(fx.practice()->nextButton(), Qt::LeftButton);
    }
    // Only the last message is compared, as the theory grade was given earlier in the same
    // fixture.
    QCOMPARE(fx.messages().last(), QString("Ваша оценка - 5"));
    // The default locale is process-wide, so the Russian one is not left behind for later code.
    QLocale::setDefault(QLocale::c());
}

WEB_WINDOWS_TEST_MAIN(DemoTest)
#include "tst_demo.moc"
