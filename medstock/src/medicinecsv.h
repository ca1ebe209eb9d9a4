#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

class ShownMedicines;

// The list as a CSV file for a spreadsheet: UTF-8 with its byte order mark (so a
// spreadsheet of the Russian desktop reads the letters right), fields separated by ';'
// (the separator such a spreadsheet expects where ',' is the decimal comma), lines ended
// by CR LF, a title line first.
namespace medicinecsv {

// One field: as it is, or in double quotes with its quotes doubled when it holds a ';', a
// quote, a line break, or space at either end a spreadsheet would trim.
QString field(const QString& text);
// One line of fields, with its CR LF.
QString line(const QStringList& fields);

// Writes every medicine shown into the file at path, all of it or (on a failure) nothing:
// an earlier file there stays as it was. progress is told the rows written so far and may
// stop the export by returning false (the file is then not written). Throws plat::Error
// naming the full path and why. Returns the number of medicines written, or -1 when
// progress stopped it.
int write(const ShownMedicines& medicines, const QString& path,
          const std::function<bool(int written, int total)>& progress = {});

} // namespace medicinecsv
