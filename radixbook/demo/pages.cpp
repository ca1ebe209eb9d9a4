/*
 * Builds the textbook's HTML in memory and returns it as pairs of file name and content, without
 * touching the disk. The Lessons table supplies the names and titles, and its order sets the
 * contents list and the links between chapters. One function per page assembles the body, some
 * with tables computed in loops, and hands it to page(), which adds the head, header and
 * navigation. pages() pairs each result with its file name, so an index used there must agree with
 * the one the page function uses.
 */
#include "pages.h"

#include "coursefiles.h"

#include <QStringList>

namespace demo {

namespace {

// Plain pointers to string literals, so the table needs no construction at start-up. The text is
// UTF-8 and must go through QString::fromUtf8() before it is used.
struct Lesson
{
    const char* file;
    const char* title;
    const char* summary;
};

// The array order is the reading order. The page functions and pages() refer to entries by fixed
// index, and the chapter numbers are written out in the page functions, so moving or inserting a
// lesson means changing those places too. The title serves as contents entry, page heading and
// link text in the neighbouring chapters.
const Lesson Lessons[] = {
    {"pozicionnye.htm", "Позиционные системы счисления", "что такое основание и вес разряда"},
    {"dvoichnaya.htm", "Двоичная система", "цифры 0 и 1, степени двойки, сложение"},
    {"vosmerichnaya-i-shestnadcaterichnaya.htm", "Восьмеричная и шестнадцатеричная системы",
     "цифры от 0 до 7 и от 0 до F"},
    {"perevod.htm", "Перевод чисел из одной системы в другую", "деление с остатком, триады и тетрады"},
};
// Taken from the array, so the contents link after the last chapter moves along when a lesson is
// added.
constexpr int LessonCount = int(sizeof Lessons / sizeof Lessons[0]);

// Shared by all the pages. The classes num, rule, example, mono and contents are used in the page
// bodies below, so renaming one here means renaming it there. The raw literal starts with a line
// break after its opening bracket, which pages() trims off. In the striped tables the header
// counts as row 1, so the first row of data is the shaded one.
const char* const StyleSheet = R"css(
body {
  margin: 0;
  background: #fbfaf4;
  color: #222;
  font-family: "DejaVu Sans", "Liberation Sans", Arial, sans-serif;
  font-size: 17px;
  line-height: 1.55;
}
header {
  background: linear-gradient(90deg, #1e3a6e, #4a7bc0);
  color: #fff;
  padding: 18px 32px;
}
header h1 { margin: 0; font-size: 30px; font-weight: 600; }
header p { margin: 4px 0 0; opacity: 0.85; }
main { max-width: 880px; margin: 0 auto; padding: 12px 32px 40px; }
h2 { color: #1e3a6e; border-bottom: 2px solid #d6e0f0; padding-bottom: 4px; margin-top: 32px; }
a { color: #1d5fb4; }
a:hover { color: #b03030; }
.num { font-family: "DejaVu Sans Mono", monospace; background: #eef2fa; padding: 0 4px; border-radius: 3px; }
.rule { background: #fff8d8; border-left: 5px solid #e0b000; padding: 10px 16px; margin: 16px 0; }
.example { background: #eef7ee; border-left: 5px solid #3c8c4a; padding: 10px 16px; margin: 16px 0; }
table { border-collapse: collapse; margin: 12px 0; }
th, td { border: 1px solid #c8d2e2; padding: 4px 12px; text-align: center; }
th { background: #e4ebf6; }
tr:nth-child(even) td { background: #f6f8fc; }
td.mono, .mono { font-family: "DejaVu Sans Mono", monospace; }
ol.contents li { margin: 10px 0; font-size: 19px; }
ol.contents span { color: #666; font-size: 15px; }
nav { display: flex; justify-content: space-between; margin-top: 36px; padding-top: 12px;
      border-top: 1px solid #d6e0f0; }
sub { font-size: 70%; }
)css";

// Wraps a body in the common page frame. The index is the lesson's place in Lessons and must be
// below LessonCount; a negative one means a page outside the chapter sequence, which gets no
// navigation. Title, subtitle and body go in as HTML without escaping, so a caller must write & or
// < in plain text as entities.
QString page(const QString& title, const QString& subtitle, const QString& body, int index)
{
    QString nav;
    if (index >= 0) {
        // Chapter 0 has no predecessor and links back to the contents instead. For index 1 the
        // link leads to Lessons[0].
        const QString previous =
            index > 0 ? QStringLiteral("<a href=\"%1\">← %2</a>")
                            .arg(QString::fromUtf8(Lessons[index - 1].file),
                                 QString::fromUtf8(Lessons[index - 1].title))
                      : QStringLiteral("<a href=\"%1\">← Оглавление</a>").arg(coursefiles::StartPage);
        // The test comes before the array access, so the last chapter does not read past the end:
        // with four lessons, index 3 gives 4 < 4, false, and the link leads to the contents. Index
        // 2 still links to Lessons[3].
        const QString next =
            index + 1 < LessonCount
                ? QStringLiteral("<a href=\"%1\">%2 →</a>")
                      .arg(QString::fromUtf8(Lessons[index + 1].file),
                           QString::fromUtf8(Lessons[index + 1].title))
                : QStringLiteral("<a href=\"%1\">Оглавление →</a>").arg(coursefiles::StartPage);
        // Two links are present in either case, because the style sheet pushes them to opposite
        // edges of the line with space-between.
        nav = QStringLiteral("<nav>%1 %2</nav>").arg(previous, next);
    }
    // All four strings are filled in by one arg() call, which does not search inserted text for
    // place markers, so a body that happens to contain %1 comes through unchanged. The title is
    // used twice, for the window title and the heading. Without navigation %4 becomes an empty
    // line. The style sheet name must equal the one in pages().
    return QStringLiteral(
               "<!DOCTYPE html>\n<html lang=\"ru\">\n<head>\n<meta charset=\"utf-8\">\n"
               "<title>%1</title>\n<link rel=\"stylesheet\" href=\"style.css\">\n</head>\n<body>\n"
               "<header><h1>%1</h1><p>%2</p></header>\n<main>\n%3\n%4\n</main>\n</body>\n</html>\n")
        .arg(title, subtitle, body, nav);
}

// A table of the numbers from..to written in the given bases.
QString numberTable(int from, int to, const QList<int>& bases)
{
    // The header has one column per base, in the order given, and the rows below go through the
    // same list, so headings and numbers stay aligned.
    QString html = QStringLiteral("<table>\n<tr>");
    for (int base : bases)
        html += QStringLiteral("<th>основание %1</th>").arg(base);
    html += QStringLiteral("</tr>\n");
    // Both ends are included: 0 to 16 makes 17 rows. If from is greater than to, the table has its
    // header row alone.
    for (int n = from; n <= to; ++n) {
        html += QStringLiteral("<tr>");
        // QString::number() takes bases 2 to 36 and writes digits above 9 in lower case. Upper
        // case matches the lessons and the help, which asks for capital letters in answers: 10 in
        // base 16 becomes "a", then "A".
        for (int base : bases)
            html += QStringLiteral("<td class=\"mono\">%1</td>").arg(QString::number(n, base).toUpper());
        html += QStringLiteral("</tr>\n");
    }
    return html + QStringLiteral("</table>");
}

QString startPage()
{
    // The entries follow the order of Lessons, and the ordered list numbers them from 1, which
    // agrees with the chapter numbers in the page subtitles.
    QString contents;
    for (const Lesson& l : Lessons)
        contents +=
            QStringLiteral("<li><a href=\"%1\">%2</a><br><span>%3</span></li>\n")
                .arg(QString::fromUtf8(l.file), QString::fromUtf8(l.title), QString::fromUtf8(l.summary));
    // The text has a single marker, %1, for the list items. Since it passes through arg(), a
    // percent sign followed by a digit in new wording would be taken for a marker.
    const QString body =
        QStringLiteral("<p>Здравствуйте! Этот учебник расскажет, как записывают числа в разных системах "
                       "счисления и как переводить их из одной системы в другую. Компьютер хранит всё "
                       "в двоичном виде, а программисты часто пользуются восьмеричной и "
                       "шестнадцатеричной записью, поэтому эти системы стоит знать каждому.</p>\n"
                       "<h2>Оглавление</h2>\n<ol class=\"contents\">\n%1</ol>\n"
                       "<h2>Как работать с учебником</h2>\n"
                       "<p>Читайте главы по порядку: внизу каждой страницы есть ссылки на предыдущую и "
                       "следующую главу.</p>\n"
                       "<div class=\"rule\">Когда будете готовы, нажмите кнопку <b>«Проверь себя»</b> внизу "
                       "окна и выберите тест: <b>«Проверим знание теории»</b> — вопросы с вариантами "
                       "ответа, или <b>«Практические упражнения»</b> — задачи на перевод чисел, где ответ "
                       "нужно набрать на клавиатуре. В конце теста вы увидите оценку по пятибалльной "
                       "шкале.</div>\n"
                       "<p>Клавиша <b>F1</b> в любом окне открывает справку.</p>\n")
            .arg(contents);
    // The index -1 leaves out the chapter links; the contents list leads to the lessons instead.
    return page(QStringLiteral("Системы счисления"), QStringLiteral("Электронный учебник с тестами"), body,
                -1);
}

QString positionalPage()
{
    // This body has no computed part and does not go through arg() here. The notation in its last
    // paragraph, such as 101(2), prepares the reader for the tests, where the base stands in
    // brackets.
    const QString body = QStringLiteral(
        "<p><b>Система счисления</b> — это способ записывать числа с помощью знаков, которые называют "
        "<b>цифрами</b>.</p>\n"
        "<p>В римской записи XXX каждый знак X означает десять, где бы он ни стоял: такая система "
        "<b>непозиционная</b>. В привычной нам записи 333 три одинаковые цифры означают три сотни, три "
        "десятка и три единицы: значение цифры зависит от её места, <b>позиции</b>. Такие системы "
        "называют <b>позиционными</b>.</p>\n"
        "<h2>Основание</h2>\n"
        "<div class=\"rule\"><b>Основание</b> позиционной системы — это количество различных цифр, которыми "
        "в "
        "ней записывают числа. Каждая позиция (разряд) весит в основание раз больше соседней справа.</div>\n"
        "<table>\n<tr><th>Система</th><th>Основание</th><th>Цифры</th></tr>\n"
        "<tr><td>двоичная</td><td>2</td><td class=\"mono\">0 1</td></tr>\n"
        "<tr><td>восьмеричная</td><td>8</td><td class=\"mono\">0 1 2 3 4 5 6 7</td></tr>\n"
        "<tr><td>десятичная</td><td>10</td><td class=\"mono\">0 1 2 3 4 5 6 7 8 9</td></tr>\n"
        "<tr><td>шестнадцатеричная</td><td>16</td><td class=\"mono\">0 1 2 3 4 5 6 7 8 9 A B C D E "
        "F</td></tr>\n"
        "</table>\n"
        "<h2>Развёрнутая форма числа</h2>\n"
        "<p>Любое число можно записать как сумму его цифр, умноженных на веса разрядов. Разряды нумеруют "
        "справа налево, начиная с нуля; вес разряда номер <i>k</i> равен основанию в степени <i>k</i>.</p>\n"
        "<div class=\"example\"><span class=\"num\">3507<sub>10</sub></span> = 3·10<sup>3</sup> + "
        "5·10<sup>2</sup> + 0·10<sup>1</sup> + 7·10<sup>0</sup> = 3000 + 500 + 0 + 7</div>\n"
        "<p>Основание пишут маленькой цифрой справа внизу: <span class=\"num\">101<sub>2</sub></span>, "
        "<span class=\"num\">17<sub>8</sub></span>, <span class=\"num\">1F<sub>16</sub></span>. В тестах "
        "учебника основание пишут в скобках: <span class=\"num\">101(2)</span>, <span "
        "class=\"num\">17(8)</span>, "
        "<span class=\"num\">1F(16)</span>. Число без основания — десятичное.</p>\n");
    // Index 0 selects the neighbours: the contents before and Lessons[1] after. It has to agree
    // with the title index and the chapter number in the same call.
    return page(QString::fromUtf8(Lessons[0].title), QStringLiteral("Глава 1"), body, 0);
}

QString binaryPage()
{
    // The table lies on its side: one row of digit positions and one of weights, each opened by
    // its own heading cell.
    QString weights = QStringLiteral("<table>\n<tr><th>разряд <i>k</i></th>");
    // Runs downwards so that the highest position stands on the left, as in a written number.
    for (int k = 10; k >= 0; --k)
        weights += QStringLiteral("<td>%1</td>").arg(k);
    weights += QStringLiteral("</tr>\n<tr><th>вес 2<sup><i>k</i></sup></th>");
    // Must cover the same range in the same direction as the loop above, or weights would stand
    // under the wrong positions. The row goes from 1 << 10 = 1024 down to 1 << 0 = 1.
    for (int k = 10; k >= 0; --k)
        weights += QStringLiteral("<td class=\"mono\">%1</td>").arg(1 << k);
    weights += QStringLiteral("</tr>\n</table>");

    // %1 takes the weights and %2 the counting table, both in one arg() call. Counting to 16 shows
    // the step from 1111 to a fifth digit, 10000. The sum in the <pre> block is lined up with
    // spaces, so its columns depend on the exact spacing in the literal.
    const QString body =
        QStringLiteral(
            "<p>В двоичной системе всего две цифры: <span class=\"num\">0</span> и <span "
            "class=\"num\">1</span>. "
            "Её выбрали для компьютеров потому, что два состояния — есть ток или нет, намагничено или нет — "
            "проще всего надёжно различать.</p>\n"
            "<p>Один двоичный разряд называют <b>битом</b>, восемь битов — <b>байтом</b>.</p>\n"
            "<h2>Веса разрядов</h2>\n<p>Каждый следующий разряд весит вдвое больше предыдущего:</p>\n%1\n"
            "<div class=\"example\"><span class=\"num\">101101<sub>2</sub></span> = 1·32 + 0·16 + 1·8 + 1·4 "
            "+ "
            "0·2 + 1·1 = 32 + 8 + 4 + 1 = <span class=\"num\">45<sub>10</sub></span></div>\n"
            "<div class=\"rule\">Чтобы перевести двоичное число в десятичное, сложите веса тех разрядов, в "
            "которых стоят единицы.</div>\n"
            "<p>Наибольшее число из восьми двоичных разрядов — <span "
            "class=\"num\">11111111<sub>2</sub></span> = "
            "128 + 64 + 32 + 16 + 8 + 4 + 2 + 1 = <span class=\"num\">255</span>; всего байт различает 256 "
            "значений, от 0 до 255.</p>\n"
            "<h2>Счёт в двоичной системе</h2>\n%2\n"
            "<h2>Сложение</h2>\n"
            "<p>Складывают столбиком, как десятичные числа, но «переполнение» наступает уже на двойке:</p>\n"
            "<table>\n<tr><td class=\"mono\">0 + 0 = 0</td><td class=\"mono\">0 + 1 = 1</td>"
            "<td class=\"mono\">1 + 1 = 10</td><td class=\"mono\">1 + 1 + 1 = 11</td></tr>\n</table>\n"
            "<div class=\"example\"><pre class=\"mono\">   1011      (11)\n +  110      (6)\n ------\n  "
            "10001      (17)</pre></div>\n")
            .arg(weights, numberTable(0, 16, {10, 2}));
    return page(QString::fromUtf8(Lessons[1].title), QStringLiteral("Глава 2"), body, 1);
}

QString octalHexPage()
{
    // The eight octal digits run across, with their three binary digits in the row beneath; both
    // loops go from 0 to 7 to keep the columns matched.
    QString triads = QStringLiteral("<table>\n<tr><th>восьмеричная цифра</th>");
    for (int d = 0; d < 8; ++d)
        triads += QStringLiteral("<td class=\"mono\">%1</td>").arg(d);
    triads += QStringLiteral("</tr>\n<tr><th>триада</th>");
    // Padding on the left with zeros to three places keeps the groups equal in width: 2 is "10" in
    // binary and becomes "010", while 7 is "111" already. The conversion chapter relies on full
    // groups when digits are replaced one by one.
    for (int d = 0; d < 8; ++d)
        triads +=
            QStringLiteral("<td class=\"mono\">%1</td>").arg(QString::number(d, 2).rightJustified(3, u'0'));
    triads += QStringLiteral("</tr>\n</table>");

    // Sixteen digits would make a wide table, so here each digit has a row of its own, with its
    // decimal value between the digit and its binary group.
    QString tetrads =
        QStringLiteral("<table>\n<tr><th>шестнадцатеричная цифра</th><th>десятичное значение</th>"
                       "<th>тетрада</th></tr>\n");
    // Each arg() in the chain fills the lowest marker left, so the calls must stay in column
    // order. For d = 10 the cells are A, 10 and 1010; for d = 3 they are 3, 3 and 0011 after
    // padding to four places.
    for (int d = 0; d < 16; ++d)
        tetrads +=
            QStringLiteral("<tr><td class=\"mono\">%1</td><td>%2</td><td class=\"mono\">%3</td></tr>\n")
                .arg(QString::number(d, 16).toUpper())
                .arg(d)
                .arg(QString::number(d, 2).rightJustified(4, u'0'));
    tetrads += QStringLiteral("</table>");

    // The triads go to %1 in the octal half and the tetrads to %2 in the hexadecimal half;
    // swapping the arguments would put each table under the wrong heading.
    const QString body =
        QStringLiteral(
            "<p>Двоичные числа получаются длинными, и читать их трудно. Поэтому программисты записывают их "
            "короче — в восьмеричной или шестнадцатеричной системе. Обе связаны с двоичной очень просто, "
            "потому что 8 = 2<sup>3</sup> и 16 = 2<sup>4</sup>.</p>\n"
            "<h2>Восьмеричная система</h2>\n"
            "<p>Цифры от 0 до 7, веса разрядов 1, 8, 64, 512, …</p>\n"
            "<div class=\"example\"><span class=\"num\">157<sub>8</sub></span> = 1·64 + 5·8 + 7·1 = "
            "<span class=\"num\">111<sub>10</sub></span></div>\n"
            "<p>Каждая восьмеричная цифра — это ровно три двоичных разряда, <b>триада</b>:</p>\n%1\n"
            "<h2>Шестнадцатеричная система</h2>\n"
            "<p>Цифр шестнадцать: после 9 идут латинские буквы A, B, C, D, E, F, которые означают числа от "
            "10 "
            "до 15. Веса разрядов 1, 16, 256, 4096, …</p>\n"
            "<div class=\"example\"><span class=\"num\">2AF<sub>16</sub></span> = 2·256 + 10·16 + 15·1 = 512 "
            "+ "
            "160 + 15 = <span class=\"num\">687<sub>10</sub></span></div>\n"
            "<p>Каждая шестнадцатеричная цифра — это четыре двоичных разряда, <b>тетрада</b>:</p>\n%2\n"
            "<div class=\"rule\">Шестнадцатеричную запись вы встретите в кодах цветов веб-страниц: "
            "<span class=\"num\">#FF8000</span> — это красный 255, зелёный 128 и синий 0, то есть "
            "<span style=\"color:#FF8000\"><b>оранжевый</b></span>.</div>\n")
            .arg(triads, tetrads);
    return page(QString::fromUtf8(Lessons[2].title), QStringLiteral("Глава 3"), body, 2);
}

QString conversionPage()
{
    // The worked examples are fixed text, so a changed number has to be recalculated by hand in
    // all its steps. The division table must end with quotient 0, since its remainders are read
    // from the bottom up: 1, 0, 1, 1, 0, 1 for 45. The closing table is computed, with 21 rows
    // from 0 to 20 and the bases in the order 10, 2, 8, 16; its last row reads 20, 10100, 24, 14.
    const QString body =
        QStringLiteral(
            "<h2>В десятичную систему</h2>\n"
            "<p>Запишите число в развёрнутой форме и вычислите сумму.</p>\n"
            "<div class=\"example\"><span class=\"num\">1F<sub>16</sub></span> = 1·16 + 15 = 31; "
            "<span class=\"num\">57<sub>8</sub></span> = 5·8 + 7 = 47; "
            "<span class=\"num\">1101<sub>2</sub></span> = 8 + 4 + 1 = 13</div>\n"
            "<h2>Из десятичной системы</h2>\n"
            "<div class=\"rule\">Делите число на новое основание, записывая остатки, пока частное не станет "
            "равным нулю. Остатки, прочитанные <b>от последнего к первому</b>, и есть запись числа.</div>\n"
            "<table>\n<tr><th>деление</th><th>частное</th><th>остаток</th></tr>\n"
            "<tr><td>45 : 2</td><td>22</td><td>1</td></tr>\n<tr><td>22 : 2</td><td>11</td><td>0</td></tr>\n"
            "<tr><td>11 : 2</td><td>5</td><td>1</td></tr>\n<tr><td>5 : 2</td><td>2</td><td>1</td></tr>\n"
            "<tr><td>2 : 2</td><td>1</td><td>0</td></tr>\n<tr><td>1 : "
            "2</td><td>0</td><td>1</td></tr>\n</table>\n"
            "<p>Читаем остатки снизу вверх: <span class=\"num\">45<sub>10</sub> = "
            "101101<sub>2</sub></span>.</p>\n"
            "<div class=\"example\">200 : 16 = 12, остаток 8; 12 : 16 = 0, остаток 12 — это цифра C. "
            "Значит, <span class=\"num\">200<sub>10</sub> = C8<sub>16</sub></span>.</div>\n"
            "<h2>Между двоичной, восьмеричной и шестнадцатеричной</h2>\n"
            "<p>Разбейте двоичное число <b>справа налево</b> на группы по три разряда (для восьмеричной) или "
            "по четыре (для шестнадцатеричной), дополнив левую группу нулями, и замените каждую группу "
            "цифрой.</p>\n"
            "<div class=\"example\"><span class=\"num\">1011101<sub>2</sub></span> → 001 011 101 → "
            "<span class=\"num\">135<sub>8</sub></span><br>"
            "<span class=\"num\">1011101<sub>2</sub></span> → 0101 1101 → <span "
            "class=\"num\">5D<sub>16</sub></span>"
            "<br>Проверка: 64 + 16 + 8 + 4 + 1 = 93, 1·64 + 3·8 + 5 = 93, 5·16 + 13 = 93.</div>\n"
            "<p>Обратно — каждую цифру заменяют её триадой или тетрадой. Из восьмеричной в шестнадцатеричную "
            "переводят через двоичную:</p>\n"
            "<div class=\"example\"><span class=\"num\">752<sub>8</sub></span> → 111 101 010 → 1 1110 1010 → "
            "<span class=\"num\">1EA<sub>16</sub></span> (это 490)</div>\n"
            "<h2>Таблица для самопроверки</h2>\n%1\n")
            .arg(numberTable(0, 20, {10, 2, 8, 16}));
    // As index 3 is the last entry, page() makes the forward link lead to the contents.
    return page(QString::fromUtf8(Lessons[3].title), QStringLiteral("Глава 4"), body, 3);
}

} // namespace

// Builds the whole set anew on each call. The names come from the same constants that the links
// use, so a link and the file it points to cannot drift apart, except for style.css, which is
// spelled out both here and in page().
QList<PageFile> pages()
{
    // Each name stands beside the function that builds its page, and the pairing is by hand: a
    // lesson added to Lessons would appear in the contents and the links but needs its own line
    // here to exist as a file. The style sheet is trimmed and given one closing line break.
    return {
        {coursefiles::StartPage, startPage()},
        {QString::fromUtf8(Lessons[0].file), positionalPage()},
        {QString::fromUtf8(Lessons[1].file), binaryPage()},
        {QString::fromUtf8(Lessons[2].file), octalHexPage()},
        {QString::fromUtf8(Lessons[3].file), conversionPage()},
        {QStringLiteral("style.css"), QString::fromUtf8(StyleSheet).trimmed() + u'\n'},
    };
}

} // namespace demo
