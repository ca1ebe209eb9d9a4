#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Tables written for office suites in a Russian locale: UTF-8 with a byte-order mark (so
// the text is not taken for windows-1251), fields separated by ';' (the list separator
// where ',' is the decimal comma), lines ending in CR LF.
namespace csvtable {

// One field as the table holds it: in double quotes, its quotes doubled, when it holds a
// ';', a quote, a line break or spaces at either end (which a reader would trim);
// otherwise as it is.
QString field(const QString& text);

// A number as a Russian locale reads it: the decimal comma, no thousands separator.
QString number(double value);

// The whole file: the mark, then each row's fields joined by ';', each line ended by CR LF.
QByteArray document(const QList<QStringList>& rows);

// Writes the document to path in one step: a file there is replaced only once the new one
// is complete. Throws plat::Error naming the full path when it cannot be written.
void write(const QString& path, const QList<QStringList>& rows);

} // namespace csvtable
