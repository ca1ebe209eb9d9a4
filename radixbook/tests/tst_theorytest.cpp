// The theory test window: a run from "Начать" to the grade, how a letter is judged, the
// grade's number format, and what a second run, an early close or a file without
// questions leave behind.

#include "fixture.h"

#include "practicetestwindow.h"
#include "textbookwindow.h"
#include "theorytestwindow.h"

#include "text/encoding.h"
#include "web/webview.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QtTest>

namespace {

// Selects the letter (empty: no letter at all) and presses "Далее".
void answer(const RadixFixture& fx, const QString& letter)
{
    // Qt won't leave an auto-exclusive group without a checked button, so setChecked(false) on the
    // selected letter would do nothing. Exclusivity is lifted for each button while it is cleared,
    // then restored so that later selections still replace one another.
    if (letter.isEmpty()) {
        for (QRadioButton* b : fx.theory()->findChildren<QRadioButton*>()) {
            b->setAutoExclusive(false);
            b->setChecked(false);
            b->setAutoExclusive(true);
        }
    } else {
        fx.theory()->letterButton(letter)->setChecked(true);
    }
    // The click is handled before mouseClick returns, so callers can check the next question or
    // the grade straight away.
    QTest::mouseClick(fx.theory()->nextButton(), Qt::LeftButton);
}

// True when only the start button of the checked widgets is showing. isVisibleTo ignores whether
// the window itself is open, so this also works after a run has ended or the window was closed;
// isVisible would then be false for everything. Letter "A" stands in for the other letters.
bool startState(const RadixFixture& fx)
{
    return fx.theory()->startButton()->isVisibleTo(fx.theory()) &&
           !fx.theory()->questionDisplay()->isVisibleTo(fx.theory()) &&
           !fx.theory()->nextButton()->isVisibleTo(fx.theory()) &&
           !fx.theory()->heading()->isVisibleTo(fx.theory()) &&
           !fx.theory()->letterButton("A")->isVisibleTo(fx.theory());
}

} // namespace

// Each test builds its own RadixFixture and writes or removes files before fx.start(), because
// loading happens there. A slot ending in _data supplies the rows for the slot of the same name.
// As the class is declared in a .cpp file, its moc output has to be included at the end.
class TheoryTestTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test and each data row. The expected grades have a decimal
    // comma, which comes from the Russian locale.
    void init() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void workedRun();
    void judging_data();
    void judging();
    void grades_data();
    void grades();
    void secondRunStartsAtQuestionOne();
    void earlyCloseResetsEverything();
    void fileWithoutQuestions();
    void missingQuestionFile();
    void fewerAnswersThanQuestions_data();
    void fewerAnswersThanQuestions();
    void filesInEitherEncoding_data();
    void filesInEitherEncoding();
};

void TheoryTestTest::workedRun()
{
    RadixFixture fx;
    fx.writeText("wopros.dll", "Первая строка вопроса 1\n\nтретья строка\n*****\nВопрос 2\n*****\n");
    // The third line has no question to go with it and must not disturb loading or the grade.
    fx.writeText("otwet.dll", "A\nC\nлишняя строка\n");
    fx.start();
    QVERIFY(fx.boxes.isEmpty());
    fx.theory()->showActive();
    QVERIFY(startState(fx));

    QTest::mouseClick(fx.theory()->startButton(), Qt::LeftButton);
    QCOMPARE(fx.theory()->questionDisplay()->toPlainText(),
             QString("Первая строка вопроса 1\n\nтретья строка"));
    // nextLine is the zero-based index of the line after the separator, here the first line of
    // question 2.
    QCOMPARE(fx.theory()->run().nextLine, 4);
    // askedCount includes the question on screen, so it is already 1 before anything has been
    // answered.
    QCOMPARE(fx.theory()->run().askedCount, 1);
    QVERIFY(!fx.theory()->startButton()->isVisibleTo(fx.theory()));
    for (QWidget* w :
         QList<QWidget*>{fx.theory()->questionDisplay(), fx.theory()->nextButton(), fx.theory()->heading(),
                         fx.theory()->hint(), fx.theory()->letterButton("E")})
        QVERIFY(w->isVisibleTo(fx.theory()));
    QVERIFY(fx.theory()->letterButton("A")->isChecked()); // "A" from the start

    answer(fx, "A");
    QCOMPARE(fx.theory()->questionDisplay()->toPlainText(), QString("Вопрос 2"));
    QCOMPARE(fx.theory()->run().nextLine, 6);
    QCOMPARE(fx.theory()->run().askedCount, 2);
    QCOMPARE(fx.theory()->run().rightAnswers, 1);

    // "B" against "C" is wrong, which leaves 1 right of 2: 5 * 1 / 2 = 2.5, shown as "2,5". No
    // lines are left after index 6, so this press also ends the run.
    answer(fx, "B");
    QCOMPARE(fx.boxes.size(), 1);
    QCOMPARE(fx.boxes[0].text, QString("Ваша оценка - 2,5"));
    QCOMPARE(fx.boxes[0].caption, QString("Тестирование"));
    QCOMPARE(fx.boxes[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QVERIFY(!fx.theory()->isVisible());
    QVERIFY(startState(fx));
    // The counters are cleared as the run ends, not when the next one starts.
    QCOMPARE(fx.theory()->run().askedCount, 0);
    QCOMPARE(fx.theory()->run().nextLine, 0);
    QCOMPARE(fx.theory()->run().rightAnswers + fx.theory()->run().wrongAnswers, 0);
}

void TheoryTestTest::judging_data()
{
    QTest::addColumn<QString>("answerLine");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<bool>("right");
    QTest::newRow("same letter") << "C"
                                 << "C" << true;
    QTest::newRow("E") << "E"
                       << "E" << true;
    QTest::newRow("other letter") << "C"
                                  << "D" << false;
    // The comparison is case-sensitive.
    QTest::newRow("small letter in the file") << "c"
                                              << "C" << false;
    // Blanks around the letter are not trimmed, so "C " differs from "C".
    QTest::newRow("trailing blank in the file") << "C "
                                                << "C" << false;
    // The answer line holds Cyrillic U+0421 and the selection Latin U+0043. They look the same in
    // an editor, so take care not to retype either one.
    QTest::newRow("Cyrillic look-alike in the file") << "С"
                                                     << "C" << false;
    // The file then holds a single line break, which counts as one empty answer. That is not the
    // same as an empty file, which has no answers and brings up the shortage message.
    QTest::newRow("empty line") << ""
                                << "A" << false;
    // Pressing on without a letter is allowed: the question counts as wrong and the run continues.
    QTest::newRow("no letter selected") << "A"
                                        << "" << false;
}

void TheoryTestTest::judging()
{
    QFETCH(QString, answerLine);
    QFETCH(QString, selected);
    QFETCH(bool, right);

    RadixFixture fx;
    fx.writeQuestions("wopros.dll", {"Вопрос"});
    fx.writeText("otwet.dll", answerLine + "\n");
    fx.start();
    fx.theory()->showActive();
    QTest::mouseClick(fx.theory()->startButton(), Qt::LeftButton);
    answer(fx, selected);
    // With one question the grade can only be 5 or 0. Comparing the whole list also proves that no
    // other message appeared.
    QCOMPARE(fx.messages(), QStringList{right ? "Ваша оценка - 5" : "Ваша оценка - 0"});
}

// The grade is 5 * right / (right + wrong), written with up to 15 significant digits and no
// trailing zeros.
void TheoryTestTest::grades_data()
{
    QTest::addColumn<int>("right");
    QTest::addColumn<int>("wrong");
    QTest::addColumn<QString>("grade");
    QTest::newRow("3 of 4") << 3 << 1 << "3,75";
    // 10 / 3 gives one digit before the comma and fourteen after it.
    QTest::newRow("2 of 3") << 2 << 1 << "3,33333333333333";
    // 5 / 3 is rounded in the last place, hence the final 7.
    QTest::newRow("1 of 3") << 1 << 2 << "1,66666666666667";
    // 20 / 5 is whole, so no comma appears.
    QTest::newRow("4 of 5") << 4 << 1 << "4";
    QTest::newRow("all right") << 6 << 0 << "5";
    QTest::newRow("none right") << 0 << 3 << "0";
}

void TheoryTestTest::grades()
{
    QFETCH(int, right);
    QFETCH(int, wrong);
    QFETCH(QString, grade);

    RadixFixture fx;
    QStringList blocks;
    QString answers;
    for (int i = 0; i < right + wrong; ++i) {
        blocks << QStringLiteral("Вопрос %1").arg(i + 1);
        answers += "B\n";
    }
    // A block after the last separator is shown as the run ends and never judged.
    fx.writeQuestions("wopros.dll", blocks);
    {
        // The inner block makes QFile flush and close before fx.start() reads the file. Appending
        // has to come after writeQuestions, which puts the separated questions in place.
        QFile f(fx.path("wopros.dll"));
        QVERIFY(f.open(QIODevice::Append));
        f.write("\xcf\xee\xf1\xeb\xe5\xf1\xeb\xee\xe2\xe8\xe5\r\n"); // "Послесловие"
    }
    fx.writeText("otwet.dll", answers);
    fx.start();
    fx.theory()->showActive();
    QTest::mouseClick(fx.theory()->startButton(), Qt::LeftButton);
    // Every answer line is "B", so pressing "B" is right and "A" is wrong. The last press judges
    // the last question, shows the trailing block and brings up the grade.
    for (int i = 0; i < right + wrong; ++i)
        answer(fx, i < right ? "B" : "A");
    QCOMPARE(fx.messages(), QStringList{"Ваша оценка - " + grade});
    // A block not closed by a separator keeps its final line break, unlike the questions compared
    // in workedRun. The text also stays in the display after the run has ended.
    QCOMPARE(fx.theory()->questionDisplay()->toPlainText(), QString("Послесловие\n"));
}

void TheoryTestTest::secondRunStartsAtQuestionOne()
{
    RadixFixture fx;
    fx.writeQuestions("wopros.dll", {"Первый", "Второй"});
    fx.writeText("otwet.dll", "D\nA\n");
    fx.start();
    fx.theory()->showActive();
    QTest::mouseClick(fx.theory()->startButton(), Qt::LeftButton);
    answer(fx, "D");
    answer(fx, "D");
    QCOMPARE(fx.messages().last(), QString("Ваша оценка - 2,5"));

    // The end of a run hides the window, so it must be shown again before the next click.
    fx.theory()->showActive();
    QVERIFY(startState(fx));
    QTest::mouseClick(fx.theory()->startButton(), Qt::LeftButton);
    QCOMPARE(fx.theory()->questionDisplay()->toPlainText(), QString("Первый"));
    QVERIFY(fx.theory()->letterButton("D")->isChecked()); // the letter chosen last stays selected
    QTest::mouseClick(fx.theory()->nextButton(), Qt::LeftButton);
    answer(fx, "A");
    // Two of two gives 5. Had the first run's 1 right and 1 wrong been carried over, the result
    // would be 3 of 4, or "3,75".
    QCOMPARE(fx.messages().last(), QString("Ваша оценка - 5"));
}

void TheoryTestTest::earlyCloseResetsEverything()
{
    RadixFixture fx;
    fx.writeQuestions("wopros.dll", {"Первый", "Второй", "Третий"});
    fx.writeText("otwet.dll", "A\nB\nC\n");
    fx.start();
    fx.theory()->showActive();
    QTest::mouseClick(fx.theory()->startButton(), Qt::LeftButton);
    answer(fx, "A");
    QCOMPARE(fx.theory()->run().askedCount, 2);

    fx.theory()->close(); // as the desktop's Alt+F4 would
    QVERIFY(!fx.theory()->isVisible());
    QVERIFY(startState(fx));
    QCOMPARE(fx.theory()->run().askedCount, 0);
    QCOMPARE(fx.theory()->run().nextLine, 0);
    // This has to be checked directly: a leftover right answer would go unnoticed in the all-right
    // run below, where 4 of 4 also gives 5.
    QCOMPARE(fx.theory()->run().rightAnswers, 0);
    // An interrupted run gets no grade.
    QVERIFY(fx.boxes.isEmpty());

    // The next run shows question 1 and judges its answer against line 1.
    fx.theory()->showActive();
    QTest::mouseClick(fx.theory()->startButton(), Qt::LeftButton);
    QCOMPARE(fx.theory()->questionDisplay()->toPlainText(), QString("Первый"));
    answer(fx, "A");
    answer(fx, "B");
    answer(fx, "C");
    QCOMPARE(fx.messages(), QStringList{"Ваша оценка - 5"});
}

void TheoryTestTest::fileWithoutQuestions()
{
    RadixFixture fx;
    // Without a separator there is no question to ask, so the start click leads straight to the
    // end of the run, with a message in place of a grade.
    fx.writeText("wopros.dll", "Текст без единой строки-разделителя\n");
    fx.start();
    fx.theory()->showActive();
    QTest::mouseClick(fx.theory()->startButton(), Qt::LeftButton);
    QCOMPARE(fx.boxes.size(), 1);
    QVERIFY2(fx.boxes[0].text.startsWith("В тесте нет ни одного вопроса"), qPrintable(fx.boxes[0].text));
    QVERIFY(fx.boxes[0].text.contains(QDir::toNativeSeparators(fx.path("wopros.dll"))));
    QVERIFY(!fx.theory()->isVisible());
    QVERIFY(startState(fx));
    QCOMPARE(fx.theory()->run().askedCount, 0);
}

void TheoryTestTest::missingQuestionFile()
{
    RadixFixture fx;
    // The fixture provides its own question file, so it must be removed before fx.start() loads
    // it.
    fx.remove("wopros.dll");
    fx.start();
    QCOMPARE(fx.boxes.size(), 1);
    QCOMPARE(fx.boxes[0].icon, QMessageBox::Critical);
    QVERIFY2(fx.boxes[0].text.contains(QDir::toNativeSeparators(fx.path("wopros.dll"))),
             qPrintable(fx.boxes[0].text));
    // Loading stopped at the question file; the practice test was still created and loaded.
    QVERIFY(fx.theory()->run().answerLines.isEmpty());
    QCOMPARE(fx.practice()->run().answerLines, (QStringList{"101", "F"}));

    fx.theory()->showActive();
    QTest::mouseClick(fx.theory()->startButton(), Qt::LeftButton);
    QCOMPARE(fx.boxes.size(), 2);
    // The end says the file could not be read, not that it lacks separator lines.
    QCOMPARE(fx.boxes[1].text, QString("Оценка не выставлена: не удалось прочитать файл вопросов %1")
                                   .arg(QDir::toNativeSeparators(fx.path("wopros.dll"))));
    QVERIFY(startState(fx));
}

// The rows cover the Russian plural forms: 1 and 21 take the singular, 2 to 4 a second form, 0, 5
// and 11 a third. 11 is the exception among numbers ending in 1, which is why it is tested beside
// 21.
void TheoryTestTest::fewerAnswersThanQuestions_data()
{
    QTest::addColumn<int>("questionCount");
    QTest::addColumn<QString>("answerFile");
    QTest::addColumn<QString>("counts"); // empty: no message
    QTest::newRow("empty answer file") << 2 << "" << "0 ответов на 2 вопроса";
    QTest::newRow("1 of 3") << 3 << "A\n" << "1 ответ на 3 вопроса";
    QTest::newRow("2 of 5") << 5 << "A\nB\n" << "2 ответа на 5 вопросов";
    QTest::newRow("11 of 21") << 21 << QString("A\n").repeated(11) << "11 ответов на 21 вопрос";
    QTest::newRow("21 of 22") << 22 << QString("A\n").repeated(21) << "21 ответ на 22 вопроса";
    QTest::newRow("as many as questions") << 3 << "A\nB\nC\n" << "";
    // Surplus answers are accepted silently; only a shortage is reported.
    QTest::newRow("more than questions") << 1 << "A\nB\n" << "";
}

void TheoryTestTest::fewerAnswersThanQuestions()
{
    QFETCH(int, questionCount);
    QFETCH(QString, answerFile);
    QFETCH(QString, counts);

    RadixFixture fx;
    QStringList blocks;
    for (int i = 1; i <= questionCount; ++i)
        blocks << QStringLiteral("Вопрос %1").arg(i);
    fx.writeQuestions("wopros.dll", blocks);
    fx.writeText("otwet.dll", answerFile);
    fx.start();
    fx.theory()->showActive();
    QTest::mouseClick(fx.theory()->startButton(), Qt::LeftButton);
    if (counts.isEmpty()) {
        QVERIFY(fx.boxes.isEmpty());
    } else {
        QCOMPARE(fx.boxes.size(), 1);
        QCOMPARE(fx.boxes[0].caption, QString("Тестирование"));
        // Passing both values to one arg() call fills the placeholders in a single pass, so a
        // percent sign in the path can't be taken for a placeholder.
        QCOMPARE(fx.boxes[0].text, QString("В файле ответов %1 — %2.\nОтветы на остальные вопросы будут "
                                           "засчитаны как неверные.")
                                       .arg(QDir::toNativeSeparators(fx.path("otwet.dll")), counts));
    }
    // The test goes on.
    QCOMPARE(fx.theory()->questionDisplay()->toPlainText(), QString("Вопрос 1"));
    QVERIFY(fx.theory()->nextButton()->isVisibleTo(fx.theory()));
}

void TheoryTestTest::filesInEitherEncoding_data()
{
    QTest::addColumn<QString>("encoding");
    QTest::newRow("windows-1251") << "windows-1251";
    QTest::newRow("UTF-8") << "UTF-8";
    QTest::newRow("UTF-8 with mark") << "UTF-8 with mark";
}

void TheoryTestTest::filesInEitherEncoding()
{
    QFETCH(QString, encoding);
    // Builds the raw bytes for the current row, with CRLF line ends. They go through writeBytes so
    // that the test alone decides the encoding.
    auto bytes = [&](const QString& text) {
        QString crlf = text;
        crlf.replace("\n", "\r\n");
        if (encoding == "windows-1251") return plat::encodeCp1251(crlf);
        // If the byte order mark were kept as text, the first question would begin with an
        // invisible character and the first answer line would no longer equal "A".
        return (encoding == "UTF-8" ? QByteArray() : QByteArray("\xEF\xBB\xBF")) + crlf.toUtf8();
    };
    RadixFixture fx;
    fx.writeBytes("wopros.dll", bytes("Чему равно 11(2)?\nA) трём\n*****\nА 10(2)?\n*****\n"));
    // These answers are plain ASCII, so their bytes are the same in windows-1251 and in UTF-8
    // without a mark. Only the row with the mark changes this file.
    fx.writeBytes("otwet.dll", bytes("A\nB\n"));
    fx.start();
    fx.theory()->showActive();
    QTest::mouseClick(fx.theory()->startButton(), Qt::LeftButton);
    // Also shows that no carriage return from the CRLF ends reaches the display.
    QCOMPARE(fx.theory()->questionDisplay()->toPlainText(), QString("Чему равно 11(2)?\nA) трём"));
    answer(fx, "A");
    answer(fx, "B");
    QCOMPARE(fx.messages(), QStringList{"Ваша оценка - 5"});
}

WEB_WINDOWS_TEST_MAIN(TheoryTestTest)
#include "tst_theorytest.moc"
