/*
 * Pins down how text moves between bytes and QString: the windows-1251 codec, decoding by charset
 * name, guessing between UTF-8 and windows-1251, line splitting, and reading a file into lines.
 * Most tests are tables of exact inputs and results, so a change in behaviour shows up as one
 * named row. The file-reading tests build on the same rules, using temporary folders, and check
 * that a failure names the full path.
 */
#include "app/error.h"
#include "text/encoding.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using plat::Error;

class TextEncodingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls the slot ending in _data first, then runs its namesake once for each row; the
    // two names must stay matched.
    void cp1251RoundTrip_data();
    void cp1251RoundTrip();
    void everyByteSurvivesDecodeAndEncode();
    void unencodableCharactersBecomeQuestionMarks_data();
    void unencodableCharactersBecomeQuestionMarks();
    void decodeCharset_data();
    void decodeCharset();
    void unknownCharsetIsNamedInError();
    void decodeText_data();
    void decodeText();
    void splitLines_data();
    void splitLines();
    void readLinesCp1251();
    void readLinesNamesFullPathOnFailure_data();
    void readLinesNamesFullPathOnFailure();
};

void TextEncodingTest::cp1251RoundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("greeting") << QString("Привет") << QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2");
    // The literal is split before the 5 because a hex escape takes every hex digit that follows,
    // so \xB95 would be read as a single character.
    QTest::newRow("yo and numero") << QString("Ёж ёлка №5")
                                   << QByteArray("\xA8\xE6 \xB8\xEB\xEA\xE0 \xB9"
                                                 "5");
    // Punctuation lies outside the code page's run of main letters: the long dash is 97 and the
    // euro sign is 88.
    QTest::newRow("typography") << QString("«Да» — €") << QByteArray("\xAB\xC4\xE0\xBB \x97 \x88");
    QTest::newRow("ascii") << QString("N=5; x<y") << QByteArray("N=5; x<y");
    QTest::newRow("empty") << QString() << QByteArray();
    const QString pangram("Съешь же ещё этих мягких французских булок, да выпей чаю. "
                          "ЪЫЬЭЮЯ абвгдежзийклмнопрстуфхцчшщъыьэюя");
    // The expected bytes come from the encoder itself, so this row proves that decoding reverses
    // encoding, not which byte each letter gets.
    QTest::newRow("whole alphabet") << pangram << plat::encodeCp1251(pangram);
}

void TextEncodingTest::cp1251RoundTrip()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(plat::encodeCp1251(text), bytes);
    QCOMPARE(plat::decodeCp1251(bytes), text);
    // Naming the charset must give the same text as the dedicated decoder.
    QCOMPARE(plat::decodeCharset(bytes, "windows-1251"), text);
}

void TextEncodingTest::everyByteSurvivesDecodeAndEncode()
{
    // Files are never rewritten with lost bytes, even the one byte the code page leaves
    // unassigned.
    QByteArray all;
    for (int byte = 0; byte < 256; ++byte)
        all.append(char(byte));
    const QString text = plat::decodeCp1251(all);
    // One byte gives exactly one UTF-16 unit, which is what lets the loop below use the byte value
    // as an index into the text.
    QCOMPARE(text.size(), 256);
    QCOMPARE(plat::encodeCp1251(text), all);
    for (int byte = 0; byte < 256; ++byte)
        QCOMPARE(plat::cp1251Code(text.at(byte)), byte);
}

void TextEncodingTest::unencodableCharactersBecomeQuestionMarks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("chinese") << QString("a日本b") << QByteArray("a??b");
    // The emoji takes two UTF-16 units, yet the surrogate pair must yield one question mark; half
    // a pair, in the next row, also yields one.
    QTest::newRow("emoji is one character") << QString("x😀y") << QByteArray("x?y");
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) << QByteArray("?");
    QTest::newRow("half") << QString("½ л") << QByteArray("? \xEB");
}

void TextEncodingTest::unencodableCharactersBecomeQuestionMarks()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(plat::encodeCp1251(text), bytes);
}

void TextEncodingTest::decodeCharset_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("charset");
    QTest::addColumn<QString>("text");

    QTest::newRow("koi8-r") << QByteArray("\xF0\xD2\xC9\xD7\xC5\xD4") << QByteArray("koi8-r")
                            << QString("Привет");
    QTest::newRow("utf-8") << QString("Ёж").toUtf8() << QByteArray("utf-8") << QString("Ёж");
    QTest::newRow("cp866") << QByteArray("\x8F\xE0\xA8") << QByteArray("CP866") << QString("При");
    // Only the invalid byte turns into U+FFFD; decoding carries on with the b after it. The
    // literal is split so that b is not read as part of the hex escape.
    QTest::newRow("bad utf-8 byte keeps the rest") << QByteArray("a\xFF"
                                                                 "b")
                                                   << QByteArray("utf-8") << QString("a\uFFFDb");
    // D0 opens a two-byte sequence that never ends, so the decoder has to report the leftover byte
    // once the input runs out.
    QTest::newRow("utf-8 cut short at the end")
        << QByteArray("ok\xD0") << QByteArray("utf-8") << QString("ok\uFFFD");
    // C0 and C1 are А and Б, so 100000 input bytes must come back as 100000 characters with
    // nothing lost between chunks.
    const QByteArray large = QByteArray("\xC0\xC1").repeated(50000);
    QTest::newRow("large text grows the buffer")
        << large << QByteArray("windows-1251") << QString("АБ").repeated(50000);
}

void TextEncodingTest::decodeCharset()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, charset);
    QFETCH(QString, text);
    QCOMPARE(plat::decodeCharset(bytes, charset.constData()), text);
}

void TextEncodingTest::unknownCharsetIsNamedInError()
{
    try {
        plat::decodeCharset("abc", "no-such-charset");
        // Reached only when nothing was thrown, so silent acceptance fails the test too.
        QFAIL("an unknown charset was accepted");
    } catch (const Error& e) {
        QVERIFY2(e.message().contains("no-such-charset"), qPrintable(e.message()));
    }
}

// Together the rows fix one rule: text that is well-formed UTF-8 from start to end is read as
// UTF-8, and a single violation makes the whole text windows-1251. A leading byte order mark is
// dropped from the result.
void TextEncodingTest::decodeText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    const QString question("Вопрос 1: 1010(2) = ?\r\nОтвет – «B»");
    const QByteArray mark("\xEF\xBB\xBF");
    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("pure ASCII") << QByteArray("A\r\nB\r\n*****") << QString("A\r\nB\r\n*****");
    QTest::newRow("windows-1251 Cyrillic") << plat::encodeCp1251(question) << question;
    QTest::newRow("UTF-8 Cyrillic") << question.toUtf8() << question;
    QTest::newRow("UTF-8 Cyrillic with mark") << mark + question.toUtf8() << question;
    QTest::newRow("mark before ASCII") << mark + QByteArray("A\r\n") << QString("A\r\n");
    QTest::newRow("only the mark") << mark << QString();
    QTest::newRow("UTF-8 beyond the BMP") << QString("x😀ж").toUtf8() << QString("x😀ж");
    // "Рђ" is D0 90, a well-formed UTF-8 pair; the rest of the text is not UTF-8.
    const QString fragment("Ответ: Рђ");
    QTest::newRow("windows-1251 with a UTF-8-looking pair") << plat::encodeCp1251(fragment) << fragment;
    // Every byte pair of this text is lead + continuation, but C0 83 is an overlong form.
    QTest::newRow("windows-1251 overlong look-alike") << plat::encodeCp1251("Аѓ") << QString("Аѓ");
    // ED A0 80 would be a UTF-16 surrogate, which UTF-8 never holds.
    const QString surrogate = QString("н") + QChar(0x00A0) + QString("Ђ");
    // In windows-1251 these three characters are the bytes ED, A0 and 80.
    QTest::newRow("windows-1251 surrogate look-alike") << plat::encodeCp1251(surrogate) << surrogate;
    // The bytes D0 94 D0 B0 lose their last one. The remaining D0 has no continuation, so all
    // three bytes are read as windows-1251 letters and signs, including the pair that was valid.
    QTest::newRow("UTF-8 cut short is windows-1251")
        << QString("Да").toUtf8().chopped(1) << plat::decodeCp1251(QString("Да").toUtf8().chopped(1));
    // B8 is a continuation byte with no lead before it, so it cannot be UTF-8.
    QTest::newRow("lone windows-1251 letter") << QByteArray("\xB8") << QString("ё");
}

void TextEncodingTest::decodeText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(plat::decodeText(bytes), text);
}

void TextEncodingTest::splitLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("empty") << QString() << QStringList();
    QTest::newRow("one line, no break") << QString("a") << QStringList{"a"};
    QTest::newRow("final break adds nothing") << QString("a\r\n") << QStringList{"a"};
    QTest::newRow("crlf") << QString("a\r\nb") << QStringList{"a", "b"};
    QTest::newRow("lf") << QString("a\nb\n") << QStringList{"a", "b"};
    QTest::newRow("lone cr") << QString("a\rb") << QStringList{"a", "b"};
    QTest::newRow("mixed") << QString("a\r\nb\nc\rd") << QStringList{"a", "b", "c", "d"};
    // A break ends a line rather than separating two: four breaks give four lines, and the last of
    // them is empty.
    QTest::newRow("empty lines kept") << QString("a\r\n\r\nb\r\n\r\n") << QStringList{"a", "", "b", ""};
    // Only CR followed by LF counts as one break. Here LF ends "a" and CR then ends an empty line.
    QTest::newRow("lf cr is two breaks") << QString("a\n\rb") << QStringList{"a", "", "b"};
    QTest::newRow("only a break") << QString("\n") << QStringList{""};
    QTest::newRow("blanks kept") << QString(" a \r\n\tb") << QStringList{" a ", "\tb"};
}

void TextEncodingTest::splitLines()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QCOMPARE(plat::splitLines(text), lines);
}

void TextEncodingTest::readLinesCp1251()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath("wopros1.dll"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("\xC2\xEE\xEF\xF0\xEE\xF1 1\r\n2+2=?\r\n*****\r\n\r\n");
    // Closing flushes the buffered bytes to disk before the file is read back by name.
    file.close();

    // The outer parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    QCOMPARE(plat::readLinesCp1251(file.fileName()), (QStringList{"Вопрос 1", "2+2=?", "*****", ""}));
}

void TextEncodingTest::readLinesNamesFullPathOnFailure_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("makeDirectory");

    QTest::newRow("missing file") << QString("otwet1.dll") << false;
    QTest::newRow("directory") << QString("Справка.txt") << true;
}

void TextEncodingTest::readLinesNamesFullPathOnFailure()
{
    QFETCH(QString, name);
    QFETCH(bool, makeDirectory);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A directory exists under the requested name but cannot be read as a file, so it must give
    // the same message as a missing one.
    if (makeDirectory) QVERIFY(QDir(dir.path()).mkdir(name));
    // Programs look files up by bare name in the working folder; the message must still
    // say where that was.
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    QString message;
    try {
        plat::readLinesCp1251(name);
    } catch (const Error& e) {
        message = e.message();
    }
    // Restored before the comparison, because a failed QCOMPARE leaves the function early and
    // later tests would run in a folder that is being deleted. If nothing was thrown, the message
    // is still empty and the comparison fails.
    QDir::setCurrent(previous);
    QCOMPARE(message, QString("Не удалось открыть файл: %1").arg(QDir(dir.path()).absoluteFilePath(name)));
}

QTEST_GUILESS_MAIN(TextEncodingTest)
#include "tst_text_encoding.moc"
