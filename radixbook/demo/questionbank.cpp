/*
 * Builds two tests in memory as parallel lists, where answer k belongs to question block k. The
 * theory test takes its answers from a fixed table. The practice test keeps plain numbers and
 * derives both the notation shown in the question and the expected answer from them, through the
 * same digit formatting. Block and answer are appended in the same step, which keeps the two lists
 * paired.
 */
#include "questionbank.h"

namespace demo {

namespace {

struct Choice
{
    const char* question;
    // theoryTest reads exactly five entries, so each question has to fill all five.
    const char* options[5];
    // A letter, not an index: 'A' means options[0] and 'E' means options[4]. Nothing ties it to
    // the option's text, so reordering the options means changing this letter too.
    char right;
};

// Question files are windows-1251, which has no subscript digits: the tests write a
// number's base in brackets, 1010(2), as the pages explain.
const Choice TheoryQuestions[] = {
    {"Что называют основанием позиционной системы счисления?",
     {"количество различных цифр, которыми записывают числа", "наибольшую цифру системы",
      "количество разрядов в записи числа", "вес старшего разряда числа", "первую цифру числа"},
     'A'},
    {"Какие цифры используются в двоичной системе счисления?",
     {"1 и 2", "0 и 1", "0, 1 и 2", "только 1", "от 0 до 9"},
     'B'},
    {"Чему равно число 1010(2) в десятичной системе счисления?", {"8", "10", "12", "1010", "20"}, 'B'},
    {"Какая из записей не может быть числом в восьмеричной системе счисления?",
     {"777", "1", "108", "0", "1234"},
     'C'},
    {"Сколько цифр в шестнадцатеричной системе счисления?", {"6", "10", "15", "16", "17"}, 'D'},
    {"Какой цифрой шестнадцатеричной системы записывается число 14?", {"A", "B", "C", "D", "E"}, 'E'},
    {"Сколько двоичных разрядов заменяет одна восьмеричная цифра?", {"2", "3", "4", "8", "16"}, 'B'},
    {"Какое наибольшее число можно записать восемью двоичными разрядами?\n"
     "Ответ дан в десятичной системе.",
     {"8", "128", "255", "256", "1000"},
     'C'},
    {"Как переводят целое число из десятичной системы счисления в двоичную?",
     {"делят на 2, пока частное не станет нулём, и записывают остатки от последнего к первому",
      "умножают на 2 и записывают целые части произведений",
      "делят на 10 и записывают остатки от первого к последнему",
      "делят на 2 и записывают остатки в том порядке, в каком они получены",
      "записывают каждую десятичную цифру четырьмя двоичными"},
     'A'},
    {"Чему равна сумма 1011(2) + 1(2)?", {"1012(2)", "1100(2)", "1010(2)", "10110(2)", "1111(2)"}, 'B'},
    {"Как записывается число 255 в шестнадцатеричной системе счисления?",
     {"FF", "EE", "100", "F5", "255"},
     'A'},
    {"Чему равно число 17(8) в десятичной системе счисления?", {"17", "7", "15", "18", "23"}, 'C'},
};

// A number to convert, given in one base and asked for in another.
struct Conversion
{
    int value;
    int from;
    int to;
};

// Values are ordinary decimal literals whatever base the question shows: {47, 8, 10} is asked as
// 57(8) and answered 47. The course test expects the first row to stay 13 from base 2.
const Conversion PracticeConversions[] = {
    {13, 2, 10},  {25, 10, 2},   {100, 10, 2}, {47, 8, 10},  {64, 10, 8},
    {31, 16, 10}, {200, 10, 16}, {46, 2, 8},   {215, 2, 16}, {58, 16, 2},
};

QString baseName(int base)
{
    switch (base) {
    case 2:
        return QStringLiteral("двоичной");
    case 8:
        return QStringLiteral("восьмеричной");
    case 16:
        return QStringLiteral("шестнадцатеричной");
    // Every base without its own case is named as decimal, so a new base in the table needs a case
    // here.
    default:
        return QStringLiteral("десятичной");
    }
}

// Digits as a student writes them: capital Latin letters for the hexadecimal ones.
QString digits(int value, int base)
{
    return QString::number(value, base).toUpper();
}

// Decimal numbers stay bare and the others carry their base: 31 gives 31 in base 10 but 1F(16) in
// base 16.
QString written(int value, int base)
{
    return base == 10 ? digits(value, 10) : QStringLiteral("%1(%2)").arg(digits(value, base)).arg(base);
}

} // namespace

TestFiles theoryTest()
{
    TestFiles files;
    for (const Choice& c : TheoryQuestions) {
        // The empty second entry becomes a blank line between the question and option A.
        QStringList lines{QString::fromUtf8(c.question), QString()};
        for (int i = 0; i < 5; ++i)
            lines << QStringLiteral("%1) %2").arg(QChar(u'A' + i), QString::fromUtf8(c.options[i]));
        files.questionBlocks << lines.join(u'\n');
        files.answers << QString(QChar::fromLatin1(c.right));
    }
    return files;
}

TestFiles practiceTest()
{
    const QString rule = QStringLiteral("Ответ — одними цифрами, без пробелов и без основания;\n"
                                        "цифры A–F — заглавными латинскими буквами.");
    TestFiles files;
    for (const Conversion& c : PracticeConversions) {
        // For {200, 10, 16} the question shows 200 and the answer is C8.
        files.questionBlocks << QStringLiteral("Переведите число %1 из %2 системы счисления в %3.\n\n%4")
                                    .arg(written(c.value, c.from), baseName(c.from), baseName(c.to), rule);
        files.answers << digits(c.value, c.to);
    }
    // 11 + 6 = 17, so the expected answer is 10001.
    const int a = 0b1011;
    const int b = 0b110;
    files.questionBlocks << QStringLiteral(
                                "Сложите двоичные числа %1 и %2.\nСумму запишите в двоичной системе.\n\n%3")
                                .arg(written(a, 2), written(b, 2), rule);
    files.answers << digits(a + b, 2);
    files.questionBlocks << QStringLiteral(
                                "Какое наибольшее число можно записать тремя восьмеричными разрядами?\n"
                                "Ответ запишите в десятичной системе.\n\n%1")
                                .arg(rule);
    // Three octal digits reach 777(8), which is 512 - 1 = 511.
    files.answers << digits(8 * 8 * 8 - 1, 10);
    return files;
}

} // namespace demo
