// The theory test window: a run from "Начать" to the grade, how a letter is judged, the
// grade's number format, and what a second run, an early close or a file without
// questions leave behind.

#include "fixture.h"

#include "mainwindow.h"
#include "practicetestwindow.h"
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

QRadioButton* letterButton(const QString& letter)
{
    return Test_T->findChild<QRadioButton*>(
        QStringLiteral("RadioButton%1").arg(letter.at(0).unicode() - 'A' + 1));
}

// Selects the letter (empty: no letter at all) and presses "Далее".
void answer(const QString& letter)
{
    if (letter.isEmpty()) {
        for (QRadioButton* b : Test_T->findChildren<QRadioButton*>()) {
            b->setAutoExclusive(false);
            b->setChecked(false);
            b->setAutoExclusive(true);
        }
    } else {
        letterButton(letter)->setChecked(true);
    }
    QTest::mouseClick(Test_T->Button1, Qt::LeftButton);
}

bool startState()
{
    return Test_T->Button2->isVisibleTo(Test_T) && !Test_T->RichEdit1->isVisibleTo(Test_T) &&
           !Test_T->Button1->isVisibleTo(Test_T) && !Test_T->Label1->isVisibleTo(Test_T) &&
           !Test_T->RadioButton1->isVisibleTo(Test_T);
}

} // namespace

class TheoryTestTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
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
    fx.writeText("otwet.dll", "A\nC\nлишняя строка\n");
    fx.start();
    QVERIFY(fx.boxes.isEmpty());
    Test_T->showActive();
    QVERIFY(startState());

    QTest::mouseClick(Test_T->Button2, Qt::LeftButton);
    QCOMPARE(Test_T->RichEdit1->toPlainText(), QString("Первая строка вопроса 1\n\nтретья строка"));
    QCOMPARE(Test_T->Run.NextLine, 4);
    QCOMPARE(Test_T->Run.AskedCount, 1);
    QVERIFY(!Test_T->Button2->isVisibleTo(Test_T));
    for (QWidget* w : QList<QWidget*>{Test_T->RichEdit1, Test_T->Button1, Test_T->Label1, Test_T->Label2,
                                      Test_T->RadioButton5})
        QVERIFY(w->isVisibleTo(Test_T));
    QVERIFY(Test_T->RadioButton1->isChecked()); // "A" from the start

    answer("A");
    QCOMPARE(Test_T->RichEdit1->toPlainText(), QString("Вопрос 2"));
    QCOMPARE(Test_T->Run.NextLine, 6);
    QCOMPARE(Test_T->Run.AskedCount, 2);
    QCOMPARE(Test_T->Run.RightAnswers, 1);

    answer("B");
    QCOMPARE(fx.boxes.size(), 1);
    QCOMPARE(fx.boxes[0].text, QString("Ваша оценка - 2,5"));
    QCOMPARE(fx.boxes[0].caption, QString("Тестирование"));
    QCOMPARE(fx.boxes[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QVERIFY(!Test_T->isVisible());
    QVERIFY(startState());
    QCOMPARE(Test_T->Run.AskedCount, 0);
    QCOMPARE(Test_T->Run.NextLine, 0);
    QCOMPARE(Test_T->Run.RightAnswers + Test_T->Run.WrongAnswers, 0);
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
    QTest::newRow("small letter in the file") << "c"
                                              << "C" << false;
    QTest::newRow("trailing blank in the file") << "C "
                                                << "C" << false;
    QTest::newRow("Cyrillic look-alike in the file") << "С"
                                                     << "C" << false;
    QTest::newRow("empty line") << ""
                                << "A" << false;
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
    Test_T->showActive();
    QTest::mouseClick(Test_T->Button2, Qt::LeftButton);
    answer(selected);
    QCOMPARE(fx.messages(), QStringList{right ? "Ваша оценка - 5" : "Ваша оценка - 0"});
}

void TheoryTestTest::grades_data()
{
    QTest::addColumn<int>("right");
    QTest::addColumn<int>("wrong");
    QTest::addColumn<QString>("grade");
    QTest::newRow("3 of 4") << 3 << 1 << "3,75";
    QTest::newRow("2 of 3") << 2 << 1 << "3,33333333333333";
    QTest::newRow("1 of 3") << 1 << 2 << "1,66666666666667";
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
        QFile f(fx.path("wopros.dll"));
        QVERIFY(f.open(QIODevice::Append));
        f.write("\xcf\xee\xf1\xeb\xe5\xf1\xeb\xee\xe2\xe8\xe5\r\n"); // "Послесловие"
    }
    fx.writeText("otwet.dll", answers);
    fx.start();
    Test_T->showActive();
    QTest::mouseClick(Test_T->Button2, Qt::LeftButton);
    for (int i = 0; i < right + wrong; ++i)
        answer(i < right ? "B" : "A");
    QCOMPARE(fx.messages(), QStringList{"Ваша оценка - " + grade});
    QCOMPARE(Test_T->RichEdit1->toPlainText(), QString("Послесловие\n"));
}

void TheoryTestTest::secondRunStartsAtQuestionOne()
{
    RadixFixture fx;
    fx.writeQuestions("wopros.dll", {"Первый", "Второй"});
    fx.writeText("otwet.dll", "D\nA\n");
    fx.start();
    Test_T->showActive();
    QTest::mouseClick(Test_T->Button2, Qt::LeftButton);
    answer("D");
    answer("D");
    QCOMPARE(fx.messages().last(), QString("Ваша оценка - 2,5"));

    Test_T->showActive();
    QVERIFY(startState());
    QTest::mouseClick(Test_T->Button2, Qt::LeftButton);
    QCOMPARE(Test_T->RichEdit1->toPlainText(), QString("Первый"));
    QVERIFY(Test_T->RadioButton4->isChecked()); // the letter chosen last stays selected
    QTest::mouseClick(Test_T->Button1, Qt::LeftButton);
    answer("A");
    QCOMPARE(fx.messages().last(), QString("Ваша оценка - 5"));
}

void TheoryTestTest::earlyCloseResetsEverything()
{
    RadixFixture fx;
    fx.writeQuestions("wopros.dll", {"Первый", "Второй", "Третий"});
    fx.writeText("otwet.dll", "A\nB\nC\n");
    fx.start();
    Test_T->showActive();
    QTest::mouseClick(Test_T->Button2, Qt::LeftButton);
    answer("A");
    QCOMPARE(Test_T->Run.AskedCount, 2);

    Test_T->close(); // as the desktop's Alt+F4 would
    QVERIFY(!Test_T->isVisible());
    QVERIFY(startState());
    QCOMPARE(Test_T->Run.AskedCount, 0);
    QCOMPARE(Test_T->Run.NextLine, 0);
    QCOMPARE(Test_T->Run.RightAnswers, 0);
    QVERIFY(fx.boxes.isEmpty());

    // The next run shows question 1 and judges its answer against line 1.
    Test_T->showActive();
    QTest::mouseClick(Test_T->Button2, Qt::LeftButton);
    QCOMPARE(Test_T->RichEdit1->toPlainText(), QString("Первый"));
    answer("A");
    answer("B");
    answer("C");
    QCOMPARE(fx.messages(), QStringList{"Ваша оценка - 5"});
}

void TheoryTestTest::fileWithoutQuestions()
{
    RadixFixture fx;
    fx.writeText("wopros.dll", "Текст без единой строки-разделителя\n");
    fx.start();
    Test_T->showActive();
    QTest::mouseClick(Test_T->Button2, Qt::LeftButton);
    QCOMPARE(fx.boxes.size(), 1);
    QVERIFY2(fx.boxes[0].text.startsWith("В тесте нет ни одного вопроса"), qPrintable(fx.boxes[0].text));
    QVERIFY(fx.boxes[0].text.contains(QDir::toNativeSeparators(fx.path("wopros.dll"))));
    QVERIFY(!Test_T->isVisible());
    QVERIFY(startState());
    QCOMPARE(Test_T->Run.AskedCount, 0);
}

void TheoryTestTest::missingQuestionFile()
{
    RadixFixture fx;
    fx.remove("wopros.dll");
    fx.start();
    QCOMPARE(fx.boxes.size(), 1);
    QCOMPARE(fx.boxes[0].icon, QMessageBox::Critical);
    QVERIFY2(fx.boxes[0].text.contains(QDir::toNativeSeparators(fx.path("wopros.dll"))),
             qPrintable(fx.boxes[0].text));
    // Loading stopped at the question file; the practice test was still created and loaded.
    QVERIFY(Test_T->Run.answerLines.isEmpty());
    QCOMPARE(Test_P->Run.answerLines, (QStringList{"101", "F"}));

    Test_T->showActive();
    QTest::mouseClick(Test_T->Button2, Qt::LeftButton);
    QCOMPARE(fx.boxes.size(), 2);
    // The end says the file could not be read, not that it lacks separator lines.
    QCOMPARE(fx.boxes[1].text, QString("Оценка не выставлена: не удалось прочитать файл вопросов %1")
                                   .arg(QDir::toNativeSeparators(fx.path("wopros.dll"))));
    QVERIFY(startState());
}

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
    Test_T->showActive();
    QTest::mouseClick(Test_T->Button2, Qt::LeftButton);
    if (counts.isEmpty()) {
        QVERIFY(fx.boxes.isEmpty());
    } else {
        QCOMPARE(fx.boxes.size(), 1);
        QCOMPARE(fx.boxes[0].caption, QString("Тестирование"));
        QCOMPARE(fx.boxes[0].text, QString("В файле ответов %1 — %2.\nОтветы на остальные вопросы будут "
                                           "засчитаны как неверные.")
                                       .arg(QDir::toNativeSeparators(fx.path("otwet.dll")), counts));
    }
    // The test goes on.
    QCOMPARE(Test_T->RichEdit1->toPlainText(), QString("Вопрос 1"));
    QVERIFY(Test_T->Button1->isVisibleTo(Test_T));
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
    auto bytes = [&](const QString& text) {
        QString crlf = text;
        crlf.replace("\n", "\r\n");
        if (encoding == "windows-1251") return plat::encodeCp1251(crlf);
        return (encoding == "UTF-8" ? QByteArray() : QByteArray("\xEF\xBB\xBF")) + crlf.toUtf8();
    };
    RadixFixture fx;
    fx.writeBytes("wopros.dll", bytes("Чему равно 11(2)?\nA) трём\n*****\nА 10(2)?\n*****\n"));
    fx.writeBytes("otwet.dll", bytes("A\nB\n"));
    fx.start();
    Test_T->showActive();
    QTest::mouseClick(Test_T->Button2, Qt::LeftButton);
    QCOMPARE(Test_T->RichEdit1->toPlainText(), QString("Чему равно 11(2)?\nA) трём"));
    answer("A");
    answer("B");
    QCOMPARE(fx.messages(), QStringList{"Ваша оценка - 5"});
}

WEB_WINDOWS_TEST_MAIN(TheoryTestTest)
#include "tst_theorytest.moc"
