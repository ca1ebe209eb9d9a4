#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// Paradox tables, the store lesson folders had on Windows: the data file (.DB) with its
// memo file (.MB) and index files beside it. Read once, whole, to be converted to SQLite.
namespace paradoxtable {

// Whether the file begins with the header of a Paradox data table. Only the header
// counts, never the file's name: a lesson folder's wopr1.db may be either kind.
bool isParadoxTable(const QString& path);

// The files that belong to the table at tablePath: the table itself and every file beside
// it with the same name (any letter case) and a Paradox companion's extension: memo .MB,
// primary index .PX, secondary indexes .Xnn/.Ynn/.XGn/.YGn, validity .VAL, view .TV, family .FAM.
QStringList tableFiles(const QString& tablePath);

struct Column
{
    QString name;    // as the table spells it
    QString sqlType; // INTEGER, REAL, TEXT or BLOB
};

// A whole table in memory. Values are null (a blank field), qint64, double, QString
// (texts, memos, dates and times as ISO text) or QByteArray (binary fields).
struct Table
{
    QList<Column> columns;
    QList<QVariantList> rows; // in the table's own order
    int codePage = 0;         // as the header says; 0 when it says none
};

// Reads every row of the table and its memo file. Throws plat::Error naming the file, and
// where it applies the row (from 1) and the field, when the table cannot be read: damaged,
// encrypted, a field of a type this reader does not know, a memo that is not where its row
// points. Nothing is written.
Table read(const QString& path);

} // namespace paradoxtable
