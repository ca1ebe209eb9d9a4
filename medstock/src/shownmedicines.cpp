/*
 * Turns the medicines dataset into plain texts, row by row. The constructor copies the group and
 * maker names into two hashes, and row() swaps the keys stored in a medicine for those names.
 * Names are therefore as they were at construction, while the rows are read from the dataset at
 * each call. The object keeps a reference to the MedicineData, which has to outlive it.
 */
#include "shownmedicines.h"

#include "medicinedata.h"
#include "medicinestore.h"

#include "data/dataset.h"

#include <QDate>

#include <algorithm>

namespace {

// Keys go through keyText() here and again in row(), so that both sides of the lookup have the
// same form. A closed table gives an empty hash, and the names then come out empty.
QHash<QString, QString> namesByKey(plat::Dataset* table, const QString& nameField)
{
    QHash<QString, QString> names;
    if (!table->isOpen()) return names;
    for (int i = 0; i < table->recordCount(); ++i)
        names.insert(plat::Dataset::keyText(table->valueAt(i, medstore::Id)),
                     table->valueAt(i, nameField).toString());
    return names;
}

} // namespace

ShownMedicines::ShownMedicines(const MedicineData& data, const QVector<plat::GridColumn>& columns)
    : m_data(data), m_columns(columns)
{
    m_groupNames = namesByKey(data.groups(), medstore::group::Name);
    m_makerNames = namesByKey(data.makers(), medstore::maker::Name);
}

QStringList ShownMedicines::titles() const
{
    QStringList titles;
    for (const plat::GridColumn& column : m_columns)
        titles << (column.title.isEmpty() ? column.field : column.title);
    return titles;
}

QVector<int> ShownMedicines::widths() const
{
    QVector<int> widths;
    for (const plat::GridColumn& column : m_columns)
        widths << std::max(column.width, 40);
    return widths;
}

int ShownMedicines::count() const
{
    plat::Dataset* medicines = m_data.medicines();
    if (!medicines->isOpen()) return 0;
    int rows = medicines->recordCount();
    // With 5 records in the Insert state this gives 4, so a caller running to count() - 1 stops
    // before index 4.
    if (medicines->state() == plat::Dataset::State::Insert) --rows; // the row being added
    return rows;
}

QString ShownMedicines::shownDate(const QVariant& stored)
{
    // Ten characters are the ISO date without a time: "2008-04-20T00:00:00" becomes 20.04.2008. A
    // text that does not parse is returned whole, not cut.
    const QDate date = QDate::fromString(stored.toString().left(10), Qt::ISODate);
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : stored.toString();
}

QStringList ShownMedicines::row(int i) const
{
    using namespace medstore;
    plat::Dataset* medicines = m_data.medicines();
    QStringList texts;
    for (const plat::GridColumn& column : m_columns) {
        const QString& field = column.field;
        // A key without a name in the hash, such as that of a deleted group, gives an empty text,
        // so the row still has one text per column.
        if (field == MedicineData::GroupName)
            texts << m_groupNames.value(plat::Dataset::keyText(medicines->valueAt(i, medicine::Group)));
        else if (field == MedicineData::MakerName)
            texts << m_makerNames.value(plat::Dataset::keyText(medicines->valueAt(i, medicine::Maker)));
        else if (field == medicine::Made || field == medicine::Expiry)
            texts << shownDate(medicines->valueAt(i, field));
        else
            texts << medicines->valueAt(i, field).toString();
    }
    return texts;
}

QVariant ShownMedicines::expiry(int i) const
{
    return m_data.medicines()->valueAt(i, medstore::medicine::Expiry);
}
