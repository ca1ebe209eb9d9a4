// The question-file reader both tests share: separator lines, the blocks a run shows one
// after another, the line count N, and files that are missing or are no question files.

#include "questionfile.h"

#include "app/error.h"
#include "text/encoding.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using questions::TestRun;

// The tests fall into two groups. One writes bytes to m_dir and checks the lines or the error that
// the reader returns; the other fills a TestRun by hand and needs no files. The folder is shared
// by all tests and rows of the program run, so a file or directory made by one row is still there
// for the next.
class QuestionFileTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Returns the full path, so a call can stand directly inside the reader's argument. The QFile
    // closes when the function returns, which puts the bytes on disk before the reader opens the
    // file.
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString p = m_dir.filePath(name);
        QFile f(p);
        // Truncating matters because rows reuse names such as "q.dll", and a longer earlier file
        // would otherwise leave its tail behind. qFatal() ends the program, since no result would
        // mean anything without the file.
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) qFatal("cannot write %s", qPrintable(p));
        f.write(bytes);
        return p;
    }

private Q_SLOTS:
    void separator_data();
    void separator();
    void lineCount_data();
    void lineCount();
    void blocks_data();
    void blocks();
    void workedRunPositions();
    void answerLines();
    void rtfQuestionFile();
    void refusedFiles_data();
    void refusedFiles();
    void directoryNamesItsKind_data();
    void directoryNamesItsKind();
    void encodings_data();
    void encodings();
    void countOf_data();
    void countOf();
};

void QuestionFileTest::separator_data()
{
    // A separator is a line that begins with at least five asterisks in a row. What follows them
    // is ignored, but a blank before or among the first five makes the line ordinary text.
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("separator");
    QTest::newRow("five asterisks") << "*****" << true;
    QTest::newRow("six asterisks") << "******" << true;
    QTest::newRow("five then text") << "*****конец вопроса 3" << true;
    QTest::newRow("four asterisks") << "****" << false;
    QTest::newRow("four, blank, one") << "**** *" << false;
    QTest::newRow("blank before") << " *****" << false;
    QTest::newRow("empty") << "" << false;
}

void QuestionFileTest::separator()
{
    QFETCH(QString, line);
    QFETCH(bool, separator);
    QCOMPARE(questions::isSeparator(line), separator);
}

void QuestionFileTest::lineCount_data()
{
    // A line break ends a line rather than starting a new one. So "a\r\nb\r\n" and "a\r\nb" both
    // give two lines, and N does not depend on whether the last line was finished with a break.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("CR LF, final break") << QByteArray("a\r\nb\r\n") << QStringList{"a", "b"};
    QTest::newRow("no final break") << QByteArray("a\r\nb") << QStringList{"a", "b"};
    QTest::newRow("LF alone") << QByteArray("a\nb\n") << QStringList{"a", "b"};
    // Only the very last break is dropped: the empty line before it counts, which gives two lines.
    QTest::newRow("empty last line kept") << QByteArray("a\r\n\r\n") << QStringList{"a", ""};
    // One empty line, unlike the empty file below, which has no lines at all.
    QTest::newRow("only a break") << QByteArray("\r\n") << QStringList{""};
    QTest::newRow("empty file") << QByteArray() << QStringList{};
    // These bytes are not valid UTF-8, because 0xC2 must be followed by a continuation byte and
    // 0xEE is not one. The reader has to take them as windows-1251.
    QTest::newRow("windows-1251 letters")
        << QByteArray("\xc2\xee\xef\xf0\xee\xf1\r\n*****\r\n") << QStringList{"Вопрос", "*****"};
}

void QuestionFileTest::lineCount()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    QCOMPARE(questions::readQuestionLines(write("q.dll", bytes)), lines);
}

void QuestionFileTest::blocks_data()
{
    QTest::addColumn<QStringList>("file");
    // What each step puts on the display; the last step is the one that ends the run.
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<int>("judged"); // answers a run through the file counts

    // The third step finds no lines left, shows empty text and ends the run; both questions have
    // been judged by then.
    QTest::newRow("two questions") << QStringList{"q1a", "q1b", "*****", "q2", "*****"}
                                   << QStringList{"q1a\nq1b", "q2", ""} << 2;
    QTest::newRow("empty lines inside a block")
        << QStringList{"a", "", "b", "*****"} << QStringList{"a\n\nb", ""} << 1;
    // The second separator carries text and still counts as one. The empty block between the two
    // is a question of its own, so three answers are judged.
    QTest::newRow("two separators in a row")
        << QStringList{"q1", "*****", "***** empty", "q3", "*****"} << QStringList{"q1", "", "q3", ""} << 3;
    // A block cut off by the end of the file gets an empty line at its end, hence "q2\n". Reading
    // it already finishes the run, so q2 is shown but its answer is not counted.
    QTest::newRow("missing last separator")
        << QStringList{"q1", "*****", "q2"} << QStringList{"q1", "q2\n"} << 1;
    // The same rule with a single block: the run ends on the first read and there is nothing to
    // grade.
    QTest::newRow("no separator at all") << QStringList{"a", "b"} << QStringList{"a\nb\n"} << 0;
    QTest::newRow("no lines") << QStringList{} << QStringList{""} << 0;
}

void QuestionFileTest::blocks()
{
    QFETCH(QStringList, file);
    QFETCH(QStringList, shown);
    QFETCH(int, judged);

    TestRun run;
    run.questionLines = file;
    for (int step = 0; step < shown.size(); ++step) {
        // Judging comes before reading, as on a click that submits one answer and asks for the
        // next question. The first call has no question behind it and must count nothing: three
        // calls for the two-question file give 2 answers.
        run.judge(true);
        QCOMPARE(run.readBlock().join('\n'), shown.at(step));
        QCOMPARE(run.askedCount, step + 1);
        // The run must finish on the last step and not a step earlier, or a question would be
        // lost.
        QCOMPARE(run.finished(), step == shown.size() - 1);
    }
    QCOMPARE(run.rightAnswers + run.wrongAnswers, judged);
    // With no answers counted, the share right / (right + wrong) would divide by zero;
    // hasAnswers() tells that case apart.
    QCOMPARE(run.hasAnswers(), judged > 0);
}

void QuestionFileTest::workedRunPositions()
{
    // Five lines: two of question 1, a separator, one of question 2, a separator.
    TestRun run;
    run.questionLines = QStringList{"Первая строка", "вторая строка", "*****", "Вопрос 2", "*****"};
    QCOMPARE(run.lineCount(), 5);
    run.readBlock();
    QCOMPARE(run.nextLine, 3);
    run.readBlock();
    QCOMPARE(run.nextLine, 5);
    // All five lines are used up, yet the run is not finished: question 2 is on display and its
    // answer is still due.
    QVERIFY(!run.finished());
    run.readBlock();
    // The read past the end moves nextLine to N + 1 = 6. That one step beyond the line count
    // separates "last question shown" from "run over".
    QCOMPARE(run.nextLine, 6);
    QVERIFY(run.finished());

    run.rewind();
    QCOMPARE(run.nextLine, 0);
    QCOMPARE(run.askedCount, 3); // left for the window to decide
}

void QuestionFileTest::answerLines()
{
    TestRun run;
    // Answer numbers count from 1, like askedCount, while the list counts from 0. Numbers outside
    // 1 to 2 give empty text instead of failing.
    run.answerLines = QStringList{"A", "B"};
    QCOMPARE(run.answerLine(1), QString("A"));
    QCOMPARE(run.answerLine(2), QString("B"));
    QCOMPARE(run.answerLine(3), QString()); // beyond the file: empty text
    QCOMPARE(run.answerLine(0), QString());
}

void QuestionFileTest::rtfQuestionFile()
{
    // In RTF a line ends at \par and the raw line breaks in the source mean nothing. The bold
    // group joins the text before it, and the lone \par gives the empty line.
    const QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 "
                           "\\'c2\\'ee\\'ef\\'f0\\'ee\\'f1 {\\b 1}\\par\n*****\\par\n\\par\n*****\\par\n}";
    QCOMPARE(questions::readQuestionLines(write("rtf.dll", rtf)),
             (QStringList{"Вопрос 1", "*****", "", "*****"}));
    // An answer file is plain text whatever it begins with.
    QCOMPARE(questions::readTextLines(write("otw.dll", "{\\rtf1 A}\r\n"), questions::FileKind::Answers),
             QStringList{"{\\rtf1 A}"});
}

void QuestionFileTest::refusedFiles_data()
{
    // Each row picks one file and a piece of the message expected for it. "absent.dll" is the one
    // that is not created.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("phrase");
    QTest::newRow("missing") << "absent.dll"
                             << "Не найден файл вопросов";
    QTest::newRow("a directory") << "folder.dll"
                                 << "каталог";
    QTest::newRow("100 MB") << "huge.dll"
                            << "Слишком большой файл вопросов";
    QTest::newRow("binary") << "picture.dll"
                            << "не похож на текст";
    QTest::newRow("UTF-16") << "utf16.dll"
                            << "нулевые байты";
}

void QuestionFileTest::refusedFiles()
{
    QFETCH(QString, name);
    QFETCH(QString, phrase);

    // All the bad files are made again for every row. From the second row on the directory exists
    // and mkdir() returns false, which does no harm here.
    QDir(m_dir.path()).mkdir("folder.dll");
    {
        // A sparse file: 100 MB on paper, nothing on disk.
        QFile huge(m_dir.filePath("huge.dll"));
        QVERIFY(huge.open(QIODevice::WriteOnly));
        QVERIFY(huge.resize(100LL * 1024 * 1024));
    }
    // A real PNG picture under the name of a question file.
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::black);
    image.save(m_dir.filePath("picture.dll"), "PNG");
    const QString utf16 = "Вопрос\r\n*****\r\n";
    // Two bytes per character, in the machine's byte order; the mark in front says little-endian.
    // The line breaks and asterisks each contain a zero byte in this form.
    write("utf16.dll", QByteArray("\xff\xfe") +
                           QByteArray(reinterpret_cast<const char*>(utf16.utf16()), utf16.size() * 2));

    const QString path = m_dir.filePath(name);
    // The huge file is refused by its size before a byte is read: only the size check
    // words its refusal «Слишком большой».
    try {
        questions::readQuestionLines(path);
        // Reached only if no exception was thrown, so a file that is accepted fails the test.
        QFAIL("the file was accepted");
    } catch (const plat::Error& e) {
        QVERIFY2(e.message().contains(phrase), qPrintable(e.message()));
        // The message has to name the file, with the separators the user's system shows.
        QVERIFY2(e.message().contains(QDir::toNativeSeparators(path)), qPrintable(e.message()));
    }
}

void QuestionFileTest::directoryNamesItsKind_data()
{
    // The kind travels as an int, which QFETCH handles without registering the enum, and is cast
    // back before the call.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("phrase");
    QTest::newRow("question file") << int(questions::FileKind::Questions) << "Вместо файла вопросов в папке";
    QTest::newRow("answer file") << int(questions::FileKind::Answers) << "Вместо файла ответов в папке";
    QTest::newRow("help file") << int(questions::FileKind::Help) << "Вместо файла справки в папке";
}

void QuestionFileTest::directoryNamesItsKind()
{
    QFETCH(int, kind);
    QFETCH(QString, phrase);
    QDir(m_dir.path()).mkdir("place.dll");
    try {
        questions::readTextLines(m_dir.filePath("place.dll"), questions::FileKind(kind));
        QFAIL("a directory was accepted");
    } catch (const plat::Error& e) {
        // Stricter than the directory row in refusedFiles(): the message must open with the right
        // kind of file, so the caller's FileKind has to reach the wording.
        QVERIFY2(e.message().startsWith(phrase), qPrintable(e.message()));
    }
}

void QuestionFileTest::encodings_data()
{
    QTest::addColumn<QByteArray>("questionBytes");
    QTest::addColumn<QByteArray>("answerBytes");
    // The same two texts are stored in three ways and must read back as the same lines. Both
    // contain Cyrillic, so a wrong choice of encoding shows in either file.
    const QString questionText = "Сколько будет 10(2) + 1?\r\n*****\r\n";
    const QString answerText = "11\r\nтри\r\n";
    const QByteArray mark("\xEF\xBB\xBF");
    QTest::newRow("windows-1251") << plat::encodeCp1251(questionText) << plat::encodeCp1251(answerText);
    QTest::newRow("UTF-8") << questionText.toUtf8() << answerText.toUtf8();
    QTest::newRow("UTF-8 with mark") << mark + questionText.toUtf8() << mark + answerText.toUtf8();
}

void QuestionFileTest::encodings()
{
    QFETCH(QByteArray, questionBytes);
    QFETCH(QByteArray, answerBytes);
    QCOMPARE(questions::readQuestionLines(write("q.dll", questionBytes)),
             (QStringList{"Сколько будет 10(2) + 1?", "*****"}));
    // The first answer line is compared with what the student gives: a mark left in it
    // would make question 1 wrong whatever the answer.
    QCOMPARE(questions::readTextLines(write("a.dll", answerBytes), questions::FileKind::Answers),
             (QStringList{"11", "три"}));
}

void QuestionFileTest::countOf_data()
{
    // The last digit chooses the word form, except that endings from 11 to 14 take the third one.
    // So 21 goes with 1 and 22 with 2, but 11, 12 and 14 go with 5. The last two digits decide:
    // 111 ends in 11 and takes the third form, 101 ends in 01 and takes the first.
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("answers");
    QTest::addColumn<QString>("questions");
    QTest::newRow("0") << 0 << "0 ответов" << "0 вопросов";
    QTest::newRow("1") << 1 << "1 ответ" << "1 вопрос";
    QTest::newRow("2") << 2 << "2 ответа" << "2 вопроса";
    QTest::newRow("4") << 4 << "4 ответа" << "4 вопроса";
    QTest::newRow("5") << 5 << "5 ответов" << "5 вопросов";
    QTest::newRow("11") << 11 << "11 ответов" << "11 вопросов";
    QTest::newRow("12") << 12 << "12 ответов" << "12 вопросов";
    QTest::newRow("14") << 14 << "14 ответов" << "14 вопросов";
    QTest::newRow("21") << 21 << "21 ответ" << "21 вопрос";
    QTest::newRow("22") << 22 << "22 ответа" << "22 вопроса";
    QTest::newRow("111") << 111 << "111 ответов" << "111 вопросов";
    QTest::newRow("101") << 101 << "101 ответ" << "101 вопрос";
}

void QuestionFileTest::countOf()
{
    QFETCH(int, n);
    QFETCH(QString, answers);
    QFETCH(QString, questions);
    // The forms are passed in the order used for 1, 2 and 5. Two different words show that the
    // choice depends on the number alone.
    QCOMPARE(questions::countOf(n, "ответ", "ответа", "ответов"), answers);
    QCOMPARE(questions::countOf(n, "вопрос", "вопроса", "вопросов"), questions);
}

QTEST_MAIN(QuestionFileTest)
#include "tst_questionfile.moc"
