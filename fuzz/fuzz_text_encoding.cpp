// Course text files: windows-1251 or UTF-8 decoding and the split into lines.

#include "fuzzcheck.h"
#include "text/encoding.h"

#include <QStringList>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzzcheck::bytes(data, size);

    // Every byte is a letter or sign of the code page, or '?' where it has none, so a
    // windows-1251 text has as many characters as the file has bytes.
    const QString cp1251 = plat::decodeCp1251(bytes);
    FUZZ_CHECK(cp1251.size() == bytes.size(), QString::number(cp1251.size()));
    // Decoding and encoding again gives the original bytes back, the unassigned 0x98
    // included.
    FUZZ_CHECK(plat::encodeCp1251(cp1251) == bytes);

    const QString text = plat::decodeText(bytes);
    // Plain ASCII means the same in both encodings.
    bool ascii = true;
    for (char c : bytes) ascii = ascii && uchar(c) < 0x80;
    if (ascii) FUZZ_CHECK(text == QString::fromLatin1(bytes), text);

    // Lines hold no line breaks, and putting them back with LF gives the text with its
    // breaks made LF, less one final break.
    const QStringList lines = plat::splitLines(text);
    for (const QString& line : lines)
        FUZZ_CHECK(!line.contains(u'\n') && !line.contains(u'\r'), line);
    QString unified = text;
    unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    if (unified.endsWith(u'\n')) unified.chop(1);
    FUZZ_CHECK(lines.join(u'\n') == unified, unified);
    return 0;
}
