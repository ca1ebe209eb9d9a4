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

// Splits a text into lines at CR LF, LF or a lone CR; a final line break does not make
// an extra empty line.
QStringList splitLines(const QString& text);

// Reads a windows-1251 text file into lines. Throws plat::Error naming the full path
// when the file is missing or unreadable.
QStringList readLinesCp1251(const QString& path);

} // namespace plat
