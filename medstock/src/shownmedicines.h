#pragma once

#include "data/datasetmodel.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

class MedicineData;

// The medicines the main grid shows, every one of them and not only the screenful: in the
// grid's order and filter, in its columns, as texts the way a person reads them: dates as
// 20.04.2008, the group's and the maker's whole names (the grid cuts a maker's to 20
// characters). What the list's CSV file and its printout are made of.
class ShownMedicines
{
public:
    // Reads the groups' and makers' names; the rows are read as they are asked for.
    ShownMedicines(const MedicineData& data, const QVector<plat::GridColumn>& columns);

    QStringList titles() const;
    int count() const;
    // The texts of row i (0 .. count() - 1), one per column.
    QStringList row(int i) const;
    // Row i's stored expiry date.
    QVariant expiry(int i) const;
    // The grid's column widths, for a printout in the same proportions.
    QVector<int> widths() const;

    // How the list shows a stored date: 20.04.2008, a text that is no date as it stands.
    static QString shownDate(const QVariant& stored);

private:
    const MedicineData& m_data;
    QVector<plat::GridColumn> m_columns;
    QHash<QString, QString> m_groupNames; // by key (Dataset::keyText)
    QHash<QString, QString> m_makerNames;
};
