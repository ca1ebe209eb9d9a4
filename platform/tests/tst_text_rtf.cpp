/*
 * Feeds RTF samples to plat::rtf::read and compares the resulting QTextDocument with an expected
 * string, then sends the same samples through plat::rtf::write and back. windowsRtf wraps a short
 * body in a full RTF document, and describe flattens a document into one line so that text,
 * character runs and paragraph formats are compared together. The sample table in read_data serves
 * both read and roundTrip, so a row added there must also survive writing. The remaining tests
 * build documents with a cursor, store text into a used document, or read one large sample.
 */
#include "largertf.h"
#include "text/rtf.h"

#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

// RTF samples below are written by hand in the shape a Windows rich-text box saves.
namespace {

// The outer group is still open at the end of this text; windowsRtf closes it after the body.
// \ansicpg1251 and \fcharset204 make \'xx bytes Cyrillic, so \'cf reads as П.
const char* const kHeader =
    R"({\rtf1\ansi\ansicpg1251\deff0\deflang1049{\fonttbl{\f0\fnil\fcharset204 Arial;}})";

QString windowsRtf(const char* colorTable, const char* body)
{
    // The blank after \fs20 only ends that control word. Without it a body starting with a digit
    // would become part of the size.
    return QString::fromLatin1(kHeader) + QString::fromLatin1(colorTable) + QString::fromLatin1(R"(
\viewkind4\uc1\pard\f0\fs20 )") +
           QString::fromLatin1(body) + QString::fromLatin1("\\par\r\n}\r\n");
}

// A document as text with its formatting in line: "<b i u 10 #ff0000>" opens a run with
// those properties, "<>" returns to plain text; "[c]", "[r]", "[j]", "[li48]", "[rtl]" mark
// paragraph formatting; "|" separates paragraphs.
QString describe(const QTextDocument& document)
{
    // Text is copied unescaped, so a sample whose own text holds '<', '[' or '|' could be mistaken
    // for markup.
    QStringList blocks;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QString out;
        const QTextBlockFormat bf = block.blockFormat();
        // Vertical alignment flags share the same value and are masked off. Left alignment matches
        // none of the branches below and prints nothing.
        const Qt::Alignment align = bf.alignment() & Qt::AlignHorizontal_Mask;
        if (align & Qt::AlignHCenter)
            out += "[c]";
        else if (align & Qt::AlignJustify)
            out += "[j]";
        else if (align & Qt::AlignRight)
            out += "[r]";
        if (bf.leftMargin() != 0) out += QString("[li%1]").arg(bf.leftMargin());
        if (bf.textIndent() != 0) out += QString("[fi%1]").arg(bf.textIndent());
        if (bf.layoutDirection() == Qt::RightToLeft) out += "[rtl]";
        // Starting from the plain tag means a paragraph that opens with unformatted text gets no
        // tag at all, while one opening in 10 points gets <10>. The state restarts with each
        // paragraph.
        QString current = "<>";
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            QStringList props;
            // RTF's \b carries no weight, so DemiBold and Bold both count as "b"; otherwise a
            // demi-bold run could not compare equal after a round trip.
            if (f.fontWeight() >= QFont::DemiBold) props << "b";
            if (f.fontItalic()) props << "i";
            if (f.fontUnderline()) props << "u";
            // Testing for the property separates "no size set" from a real size. The \plain sample
            // relies on this: it expects <> and not <10>.
            if (f.hasProperty(QTextFormat::FontPointSize)) props << QString::number(f.fontPointSize());
            if (f.hasProperty(QTextFormat::ForegroundBrush)) props << f.foreground().color().name();
            const QString tag = "<" + props.join(' ') + ">";
            // Neighbouring fragments can differ in something not shown here, such as the font;
            // they print as one run because their tags are equal.
            if (tag != current) out += tag;
            current = tag;
            out += it.fragment().text();
        }
        // An empty paragraph adds an empty string, so it still shows up as two adjacent
        // separators.
        blocks << out;
    }
    return blocks.join('|');
}

QString readBack(const QString& rtf)
{
    QTextDocument document;
    plat::rtf::read(rtf, &document);
    return describe(document);
}

} // namespace

// Qt Test pairs a slot with the slot of the same name plus _data and runs it once per row, so the
// names must stay matched.
class TextRtfTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void isRtf_data();
    void isRtf();
    void read_data();
    void read();
    void roundTrip_data();
    void roundTrip();
    void writesCodePageBytesAndUnicodeEscapes();
    void roundTripOfEditedDocument();
    void readReplacesContentWithoutUndoHistory();
    void largeDocumentReadsWhole();
};

void TextRtfTest::isRtf_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("rtf");

    QTest::newRow("rtf") << windowsRtf("", "x") << true;
    QTest::newRow("leading line break") << QString("\r\n{\\rtf1 x}") << true;
    QTest::newRow("plain") << QString("Просто текст") << false;
    QTest::newRow("empty") << QString() << false;
    // An opening brace with a control word is not enough; the group has to start with \rtf.
    QTest::newRow("brace only") << QString("{\\b x}") << false;
}

void TextRtfTest::isRtf()
{
    QFETCH(QString, stored);
    QFETCH(bool, rtf);
    QCOMPARE(plat::rtf::isRtf(stored), rtf);
}

void TextRtfTest::read_data()
{
    QTest::addColumn<QString>("rtf");
    QTest::addColumn<QString>("expected");

    // The lone ';' is entry 0, the automatic colour, so \cf1 is red and \cf2 is blue.
    const char* redBlue = R"({\colortbl ;\red255\green0\blue0;\red0\green0\blue255;})";

    // Where two blanks follow \b0, the first ends the control word and the second is text, hence
    // the 10 point blank between the bold and italic runs.
    QTest::newRow("bold italic underline spans")
        << windowsRtf("", R"(plain \b bold\b0  \i italic\i0  \ul under\ulnone  \ul0?)")
        << "<10>plain <b 10>bold<10> <i 10>italic<10> <u 10>under<10> ?";
    QTest::newRow("toggle with zero argument")
        << windowsRtf("", R"(\b\i\ul all\b0 iu\i0 u\ul0 none)") << "<b i u 10>all<i u 10>iu<u 10>u<10>none";
    // \fs28 gives 28 / 2 = 14 points and \fs15 gives 7.5, so the size must not be cut to a whole
    // number.
    QTest::newRow("sizes in half points")
        << windowsRtf("", R"(ten \fs28 fourteen\fs15  half)") << "<10>ten <14>fourteen<7.5> half";
    // Entry 0 and the missing entry 9 both leave the colour unset, so "auto" and "bad" merge into
    // a single run.
    QTest::newRow("colours") << windowsRtf(redBlue, R"(\cf1 red\cf2 blue\cf0 auto\cf9 bad)")
                             << "<10 #ff0000>red<10 #0000ff>blue<10>autobad";
    QTest::newRow("cyrillic bytes") << windowsRtf("", R"(\'cf\'f0\'e8\'e2\'e5\'f2, \'ec\'e8\'d0!)")
                                    << "<10>Привет, миР!";
    QTest::newRow("unicode with one fallback")
        << windowsRtf("", R"(\u1046?\u1078?\u-10179?\u-8704?)") << "<10>Жж😀";
    // An escaped byte counts as one fallback character, so \'c6 is skipped whole and the "a"
    // stays.
    QTest::newRow("unicode with byte fallback") << windowsRtf("", R"(\u1046\'c6a)") << "<10>Жa";
    QTest::newRow("two fallback characters")
        << windowsRtf("", R"(\uc2\u8364??x{\uc0\u1046 y})") << "<10>€xЖy";
    // The closing brace ends the wait for a fallback; otherwise the "a" of "abc" would be
    // swallowed.
    QTest::newRow("fallback ends at group end") << windowsRtf("", R"({\u1046}abc)") << "<10>Жabc";
    QTest::newRow("tab and line") << windowsRtf("", R"(a\tab b\line c)") << "<10>a\tb\u2028c";
    QTest::newRow("escapes") << windowsRtf("", R"(\{x\} \\ y\~z)") << "<10>{x} \\ y\u00A0z";
    QTest::newRow("special punctuation")
        << windowsRtf("", R"(\ldblquote a\rdblquote  \endash  \emdash\bullet)")
        << "<10>\u201Ca\u201D \u2013 \u2014\u2022";
    QTest::newRow("nested groups restore format")
        << windowsRtf("", R"(a{\b b{\i\fs28 c}d}e)") << "<10>a<b 10>b<b i 14>c<b 10>d<10>e";
    QTest::newRow("plain resets characters") << windowsRtf("", R"(\b\i\fs28 x\plain y)") << "<b i 14>x<>y";
    // 720 twips are half an inch, 48 pixels at 96 per inch, and -360 gives -24. \par alone carries
    // the paragraph format on, so "five" keeps the margin and indent of "four"; only \pard resets
    // them.
    QTest::newRow("paragraphs keep their alignment")
        << windowsRtf("", R"(one\par\pard\qc two\par\qr three\par\pard\li720\fi-360 four\par\rtlpar five)")
        << "<10>one|[c]<10>two|[r]<10>three|[li48][fi-24]<10>four|[li48][fi-24][rtl]<10>five";
    QTest::newRow("final paragraph mark adds no line") << windowsRtf("", "a") << "<10>a";
    // The body ends in \par and windowsRtf adds another. The first closes "b", the second closes
    // an empty paragraph, which leaves the trailing separator.
    QTest::newRow("empty paragraphs kept") << windowsRtf("", R"(a\par\par b\par)") << "<10>a||<10>b|";
    // \bin3 covers the three characters }{} and \bin2 covers {}, which must be passed over as raw
    // data. Counting them as braces would upset the group depth and lose or expose text.
    QTest::newRow("skipped destinations")
        << QString::fromLatin1(
               R"({\rtf1\ansi\ansicpg1251\deff0{\fonttbl{\f0\fswiss\fcharset204{\*\panose 020b0604020202020204}Arial;}}
{\stylesheet{\s0 Normal;}}{\info{\title T}{\author A}}{\*\generator Riched20 10.0.19041}
\viewkind4\uc1\pard{\header H}{\*\shppict{\pict\pngblip 89504e47}}{\nonshppict{\pict\wmetafile8 0100}}
{\pict\bin3 }{}}x{\*\unknown{\nested y}}{\footnote z}a\bin2 {}b\par})")
        << "xab";
    QTest::newRow("field shows its result")
        << windowsRtf(redBlue, R"({\field{\*\fldinst{HYPERLINK "http://x/"}}{\fldrslt{\ul\cf2 link}}} after)")
        << "<u 10 #0000ff>link<10> after";
    QTest::newRow("hidden text") << windowsRtf("", R"(a{\v hidden}b)") << "<10>ab";
    // Charset 0 falls back to the document's code page, so \'e0 is Cyrillic а under \f0. Charset
    // 161 turns \'e1 into α, and \plain returns to the \deff0 font, where \'e2 is в.
    QTest::newRow("font charset picks code page")
        << QString::fromLatin1(R"({\rtf1\ansi\ansicpg1251\deff0{\fonttbl{\f0\fswiss\fcharset0 Arial;}
{\f1\fnil\fcharset161 Greek;}{\f2\fnil\fcharset204 Cyr;}}\pard\f0\'e0\f1\'e1\f2\'e0\plain\'e2})")
        << "аαав";
    QTest::newRow("western code page")
        << QString::fromLatin1(R"({\rtf1\ansi\ansicpg1252 caf\'e9})") << "café";
    QTest::newRow("code page defaults to cyrillic") << QString::fromLatin1(R"({\rtf1 \'c0\'C1})") << "АБ";
    QTest::newRow("blanks before the opening") << QString(" \r\n {\\rtf1 x}") << "x";
    QTest::newRow("literal unicode kept") << QString(R"({\rtf1 Ёж})") << "Ёж";
    // Without the RTF opening the text is taken literally: braces and \b stay, and CR LF separates
    // paragraphs.
    QTest::newRow("plain text") << QString("Просто {текст}\r\nвторая \\b") << "Просто {текст}|вторая \\b";

    // A damaged text shows what could be read.
    QTest::newRow("truncated in group") << QString(R"({\rtf1\ansi {\b bold)") << "<b>bold";
    // An escape without two hex digits loses only its \' mark; what follows stays as text, here
    // "c" and in the next row "zz".
    QTest::newRow("truncated escape") << QString(R"({\rtf1 ab\'c)") << "abc";
    QTest::newRow("bad hex") << QString(R"({\rtf1 a\'zzb})") << "azzb";
    QTest::newRow("truncated control word") << QString(R"({\rtf1 ab\)") << "ab";
    QTest::newRow("truncated unicode") << QString(R"({\rtf1 ab\u)") << "ab";
    QTest::newRow("text after the end") << QString(R"({\rtf1 a}}b{c)") << "a";
    QTest::newRow("only the opening") << QString("{\\rtf") << "";
    QTest::newRow("unclosed ignorable group") << QString(R"({\rtf1 a{\*\x b)") << "a";
    QTest::newRow("huge numbers") << QString(R"({\rtf1\fs99999999999999\cf-5\uc99999 a\u99999999999 b})")
                                  << "<1638>a";
    // Here entry 0 is a real colour, and \cf1 still means the second entry. That entry counts
    // although no ';' closes it.
    QTest::newRow("color table without auto entry")
        << QString(R"({\rtf1{\colortbl\red0\green128\blue0;\red1\green2\blue3}\cf1 x})") << "<#010203>x";
}

void TextRtfTest::read()
{
    QFETCH(QString, rtf);
    QFETCH(QString, expected);
    QCOMPARE(readBack(rtf), expected);
}

void TextRtfTest::roundTrip_data()
{
    // The "expected" column is filled but not fetched by roundTrip, which compares two documents
    // with each other instead.
    read_data();
}

// Every sample the reader understands must survive writing and reading again with the
// same text and formatting, and writing what was read back must give the same RTF.
void TextRtfTest::roundTrip()
{
    QFETCH(QString, rtf);

    QTextDocument original;
    plat::rtf::read(rtf, &original);
    const QString written = plat::rtf::write(&original);

    QTextDocument copy;
    plat::rtf::read(written, &copy);
    QCOMPARE(copy.toPlainText(), original.toPlainText());
    // Stricter than the plain text check above: toPlainText turns U+2028 and no-break spaces into
    // ordinary ones, while fragment text keeps them.
    QCOMPARE(describe(copy), describe(original));
    // Writing must settle after one pass, so that opening and saving an unchanged text does not
    // alter it.
    QCOMPARE(plat::rtf::write(&copy), written);
}

void TextRtfTest::writesCodePageBytesAndUnicodeEscapes()
{
    QTextDocument document;
    QTextCursor cursor(&document);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    cursor.insertText("Да {x} \\ ");
    cursor.insertText("5€日", bold);
    // The empty format is passed explicitly because the cursor would otherwise go on in bold.
    cursor.insertText(" ok", QTextCharFormat());

    const QString rtf = plat::rtf::write(&document);
    QVERIFY2(rtf.startsWith(R"({\rtf1\ansi\ansicpg1251)"), qPrintable(rtf));
    // Of the two blanks after \b0 the first ends the control word and the second belongs to " ok".
    // With one blank the text would lose it on reading.
    QVERIFY2(rtf.endsWith(R"(\pard\f0\'c4\'e0 \{x\} \\ \b 5\'88\u26085?\b0  ok\par
})"),
             qPrintable(rtf));
}

void TextRtfTest::roundTripOfEditedDocument()
{
    // A document as an editor builds it: formats set through the widget's calls, not read
    // from RTF, including text that starts with digits or blanks right after a format change.
    QTextDocument document;
    QTextCursor cursor(&document);
    QTextCharFormat big;
    // 16.5 points is 33 half points, so the size fits RTF's unit exactly.
    big.setFontPointSize(16.5);
    big.setForeground(QColor(10, 200, 30));
    QTextCharFormat demi;
    demi.setFontWeight(QFont::DemiBold);
    demi.setFontUnderline(true);
    demi.setFontItalic(true);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignCenter);

    cursor.insertText("Заголовок ½", big);
    cursor.insertBlock(centred);
    // Digits directly after a control word would be read as its number, turning \b and "12" into
    // \b12. The "-1" further down tests the same for a minus sign.
    cursor.insertText("12", demi);
    cursor.insertText(" 34\t-5", QTextCharFormat());
    // The fresh block format drops the centring. This paragraph stays empty because another is
    // inserted at once, which gives the "||" in the expected text.
    cursor.insertBlock(QTextBlockFormat());
    cursor.insertBlock();
    cursor.insertText("}{\\", big);
    cursor.insertText("-1 😀 Ё", QTextCharFormat());

    const QString written = plat::rtf::write(&document);
    QTextDocument copy;
    plat::rtf::read(written, &copy);
    QCOMPARE(copy.toPlainText(), document.toPlainText());
    QCOMPARE(describe(copy), "<16.5 #0ac81e>Заголовок ½|[c]<b i u>12<> 34\t-5||<16.5 #0ac81e>}{\\<>-1 😀 Ё");
    QCOMPARE(plat::rtf::write(&copy), written);
}

void TextRtfTest::readReplacesContentWithoutUndoHistory()
{
    QTextDocument document;
    QTextCursor(&document).insertText("old text");
    // Set by hand so that the later check proves setStoredText clears the flag.
    document.setModified(true);

    plat::rtf::setStoredText(&document, windowsRtf("", R"(\b new)"));
    QCOMPARE(describe(document), "<b 10>new");
    QVERIFY(!document.isModified());
    QVERIFY(!document.isUndoAvailable());
    // Undo must be switched on again after loading, with no step left that would bring "old text"
    // back.
    QVERIFY(document.isUndoRedoEnabled());

    plat::rtf::setStoredText(&document, "plain again");
    // No tag is expected: the bold of the previous content must not carry over to the plain text.
    QCOMPARE(describe(document), "plain again");
}

void TextRtfTest::largeDocumentReadsWhole()
{
    // About a megabyte of mixed runs, bytes and groups, read to its last paragraph (how long
    // it takes is bench_platform's figure: quadratic text building would take minutes).
    const QString rtf = largeLessonRtf();
    QVERIFY2(rtf.size() > 1000000, qPrintable(QString::number(rtf.size())));

    QTextDocument document;
    plat::rtf::read(rtf, &document);
    // Reading that stopped early would give fewer paragraphs, so the exact count guards the end of
    // the document.
    QCOMPARE(document.blockCount(), 10000);
    QVERIFY(document.toPlainText().contains("text 4999"));
}

// The include after this line brings in the meta-object code that a Q_OBJECT class defined in a
// .cpp needs; without it the test does not link.
QTEST_MAIN(TextRtfTest)
#include "tst_text_rtf.moc"
