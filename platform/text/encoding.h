#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace plat {

// Course files come from Windows machines: question files, help texts and RTF bytes are
// in the Windows Cyrillic code page (windows-1251). Conversion goes through iconv.
QString decodeCp1251(const QByteArray& bytes);
// Characters the code page has no place for become '?'.
QByteArray encodeCp1251(const QString& text);
// The windows-1251 byte of one UTF-16 unit, or -1 when the code page has no place for it.
int cp1251Code(QChar ch);
// Any charset iconv knows ("windows-1251", "koi8-r", "utf-8"); throws plat::Error for an
// unknown charset name.
QString decodeCharset(const QByteArray& bytes, const char* charset);

// A course text file as a teacher saved it, whichever of the two encodings their editor
// used: a UTF-8 byte-order mark means UTF-8 (the mark is not part of the text); otherwise
// bytes that are valid UTF-8 and hold at least one character beyond ASCII are UTF-8, and
// anything else is windows-1251. A windows-1251 Cyrillic text is almost never valid UTF-8:
// its letters are bytes from 0xC0 up, and UTF-8 wants each such byte followed by one from
// 0x80 to 0xBF, which in windows-1251 are rare signs, not letters.
QString decodeText(const QByteArray& bytes);

// Splits a text into lines at CR LF, LF or a lone CR; a final line break does not make
// an extra empty line.
QStringList splitLines(const QString& text);

// Reads a windows-1251 text file into lines. Throws plat::Error naming the full path
// when the file is missing or unreadable.
QStringList readLinesCp1251(const QString& path);

} // namespace plat
