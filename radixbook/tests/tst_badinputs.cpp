// Bad inputs: each row damages one course file, makes the textbook's windows as the
// program does, starts both tests, and checks what the boxes say, what the first question
// shows and that no file of the folder changed, appeared or went. The rows are the
// textbook's part of the table in docs/decisions.md.
#include "fixture.h"

#include "helpwindow.h"
#include "practicetestwindow.h"
#include "theorytestwindow.h"

#include "tests/badinputs.h"
#include "text/encoding.h"

#include <QPushButton>
#include <QTextEdit>
#include <QtTest>

#include <functional>

using Damage = std::function<void(RadixFixture&)>;
Q_DECLARE_METATYPE(Damage)

namespace {

// A question file whose every byte is zero but for its size: made in no time, and read
// by nobody who looks at the size first.
void writeHugeFile(RadixFixture& fx, const QString& name)
{
    QFile file(fx.path(name));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QVERIFY(file.resize(50ll << 20));
}

QString theoryQuestions()
{
    return QStringLiteral("wopros.dll");
}
QString theoryAnswers()
{
    return QStringLiteral("otwet.dll");
}

} // namespace

class BadInputsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void badInput_data();
    void badInput();
};

void BadInputsTest::badInput_data()
{
    QTest::addColumn<Damage>("damage");
    // The boxes shown at start-up and at «Начать» of the theory test, then of the practice
    // test; «…» stands for what lies between, {dir} for the folder.
    QTest::addColumn<QStringList>("said");
    // The first question of the theory test as shown (null: not looked at).
    QTest::addColumn<QString>("question");

    const QString firstQuestion = QStringLiteral("Сколько будет 1+1?\nA) 2\nB) 10");
    const QString notGraded =
        QStringLiteral("Оценка не выставлена: не удалось прочитать файл вопросов {dir}/wopros.dll");

    QTest::newRow("wopros.dll missing")
        << Damage([](RadixFixture& fx) { fx.remove(theoryQuestions()); })
        << QStringList{"Не найден файл вопросов: {dir}/wopros.dll", notGraded} << QString();
    QTest::newRow("wopros.dll empty")
        << Damage([](RadixFixture& fx) { fx.writeBytes(theoryQuestions(), {}); })
        << QStringList{"В тесте нет ни одного вопроса, оценка не выставлена.\nКаждый вопрос в файле вопросов "
                       "должен заканчиваться строкой из пяти звёздочек «*****»: {dir}/wopros.dll"}
        << QString();
    QTest::newRow("wopros.dll random bytes")
        << Damage([](RadixFixture& fx) { fx.writeBytes(theoryQuestions(), badinputs::randomBytes(20000)); })
        << QStringList{"Файл вопросов не похож на текст в кодировке windows-1251 (в нём есть нулевые байты): "
                       "{dir}/wopros.dll",
                       notGraded}
        << QString();
    QTest::newRow("otwet.dll random bytes")
        << Damage([](RadixFixture& fx) { fx.writeBytes(theoryAnswers(), badinputs::randomBytes(20000)); })
        << QStringList{"Файл ответов не похож на текст в кодировке windows-1251 (в нём есть нулевые байты): "
                       "{dir}/otwet.dll",
                       "В файле ответов {dir}/otwet.dll — 0 ответов на 2 вопроса.\nОтветы на остальные "
                       "вопросы "
                       "будут засчитаны как неверные."}
        << firstQuestion;
    QTest::newRow("wopros.dll in UTF-8") << Damage([](RadixFixture& fx) {
        fx.writeBytes(theoryQuestions(),
                      QStringLiteral("Сколько будет 1+1?\r\nA) 2\r\nB) 10\r\n*****\r\n").toUtf8());
    }) << QStringList() << firstQuestion;
    QTest::newRow("wopros.dll UTF-8 and windows-1251 mixed")
        << Damage([](RadixFixture& fx) {
               fx.writeBytes(theoryQuestions(),
                             QStringLiteral("Сколько будет 1+1?\r\n").toUtf8() +
                                 plat::encodeCp1251(QStringLiteral("A) два\r\nB) 10\r\n*****\r\n")));
               // Not valid UTF-8 as a whole, so all of it is windows-1251: the first line shows
               // as the letters its UTF-8 bytes are in that code page.
           })
        << QStringList()
        << plat::decodeCp1251(QStringLiteral("Сколько будет 1+1?").toUtf8()) + "\nA) два\nB) 10";
    QTest::newRow("wopros.dll in UTF-8 cut inside a letter")
        << Damage([](RadixFixture& fx) {
               fx.writeBytes(theoryQuestions(),
                             QStringLiteral("Сколько будет 1+1?\r\nA) 2\r\nB) 10\r\n*****\r\nВопрос")
                                 .toUtf8()
                                 .chopped(1));
           })
        << QStringList()
        << plat::decodeCp1251(QStringLiteral("Сколько будет 1+1?").toUtf8()) + "\nA) 2\nB) 10";
    QTest::newRow("wopros.dll truncated") << Damage([](RadixFixture& fx) {
        badinputs::truncateFile(fx.path(theoryQuestions()), QFileInfo(fx.path(theoryQuestions())).size() - 9);
    }) << QStringList() << firstQuestion;
    QTest::newRow("wopros.dll of 50 MB")
        << Damage([](RadixFixture& fx) { writeHugeFile(fx, theoryQuestions()); })
        << QStringList{"Слишком большой файл вопросов: {dir}/wopros.dll (50 МБ, допускается не больше 4 МБ)",
                       notGraded}
        << QString();
    QTest::newRow("wopros.dll line of a million characters") << Damage([](RadixFixture& fx) {
        fx.writeBytes(theoryQuestions(), QByteArray(1000000, '7') + "\r\n*****\r\nB\r\n*****\r\n");
    }) << QStringList() << QString(1000000, QLatin1Char('7'));
    QTest::newRow("otwet.dll line of a million characters") << Damage([](RadixFixture& fx) {
        fx.writeBytes(theoryAnswers(), QByteArray(1000000, 'A') + "\r\nA\r\n");
    }) << QStringList() << firstQuestion;
    QTest::newRow("otwet.dll fewer answers than questions")
        << Damage([](RadixFixture& fx) { fx.writeText(theoryAnswers(), QStringLiteral("A\n")); })
        << QStringList{"В файле ответов {dir}/otwet.dll — 1 ответ на 2 вопроса.\nОтветы на остальные вопросы "
                       "будут засчитаны как неверные."}
        << firstQuestion;
    QTest::newRow("otwet1.dll missing")
        << Damage([](RadixFixture& fx) { fx.remove(QStringLiteral("otwet1.dll")); })
        << QStringList{"Не найден файл ответов: {dir}/otwet1.dll",
                       "В файле ответов {dir}/otwet1.dll — 0 ответов на 2 вопроса.\nНа остальные вопросы "
                       "верным "
                       "будет только пустой ответ."}
        << firstQuestion;
    QTest::newRow("Справка.txt missing")
        << Damage([](RadixFixture& fx) { fx.remove(QStringLiteral("Справка.txt")); })
        << QStringList{"Не найден файл справки: {dir}/Справка.txt"} << firstQuestion;
}

void BadInputsTest::badInput()
{
    QFETCH(Damage, damage);
    QFETCH(QStringList, said);
    QFETCH(QString, question);

    RadixFixture fx;
    damage(fx);
    const auto before = badinputs::folderState(fx.folder());

    fx.start();
    QString shown;
    for (TestWindow* test :
         {static_cast<TestWindow*>(fx.theory()), static_cast<TestWindow*>(fx.practice())}) {
        test->showActive();
        QTest::mouseClick(test->startButton(), Qt::LeftButton);
        if (test == fx.theory()) {
            shown = test->questionDisplay()->toPlainText();
            // Laid out between words, a word of a million letters takes minutes: the
            // display must break it anywhere, and only such a question.
            const bool endless = shown.size() > 1000 && !shown.contains(QLatin1Char(' '));
            QCOMPARE(test->questionDisplay()->wordWrapMode(),
                     endless ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere);
        }
        test->hide();
    }
    fx.help()->showActive();
    fx.help()->hide();

    QStringList given;
    for (const QString& s : std::as_const(said))
        given << QString(s).replace(QLatin1String("{dir}"), fx.folder());
    QVERIFY2(badinputs::saidAsGiven(fx.messages(), given), badinputs::bothSaid(fx.messages(), given));
    if (!question.isNull()) QCOMPARE(shown, question);
    QCOMPARE(badinputs::changes(before, badinputs::folderState(fx.folder())), QString());
}

WEB_WINDOWS_TEST_MAIN(BadInputsTest)
#include "tst_badinputs.moc"
