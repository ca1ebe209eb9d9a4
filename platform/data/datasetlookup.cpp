// Lookup fields: a field shown from another dataset's row, found by key.

#include "data/dataset_p.h"

#include "app/error.h"
#include "text/numberformat.h"

#include <cmath>

namespace plat {

void Dataset::addLookupField(const LookupField& field)
{
    if (field.name.isEmpty() || field.keyField.isEmpty() || !field.lookupDataset)
        throw Error(QStringLiteral("Поле подстановки таблицы %1 задано не полностью.").arg(describeTable()));
    auto lookup = std::make_unique<Lookup>();
    lookup->field = field;
    // The slots keep this raw pointer. It stays valid as m_lookups grows, because the Lookup is
    // held by unique_ptr and only the pointer moves.
    Lookup* entry = lookup.get();
    const auto forget = [entry] {
        entry->loaded = false;
        entry->results.clear();
    };
    connect(field.lookupDataset, &Dataset::rowsChanged, this, forget);
    connect(field.lookupDataset, &Dataset::stateChanged, this, forget);
    connect(field.lookupDataset, &Dataset::valuesChanged, this, forget);
    // Once the other dataset is gone, the null pointer makes lookupValue() return nothing.
    connect(field.lookupDataset, &QObject::destroyed, this, [entry, forget] {
        entry->field.lookupDataset = nullptr;
        forget();
    });
    m_lookups.push_back(std::move(lookup));
}

// Case does not matter, and the first field added under a name wins.
const Dataset::LookupField* Dataset::lookupField(const QString& name) const
{
    for (const auto& lookup : m_lookups) {
        if (lookup->field.name.compare(name, Qt::CaseInsensitive) == 0) return &lookup->field;
    }
    return nullptr;
}

// Brings keys stored in different types to one text, so they match across tables: 5, 5.0 and " 5 "
// all become "5", and "007" becomes "7". Null gives an empty text, which lookupValue() treats as
// no key.
QString Dataset::keyText(const QVariant& key)
{
    const QVariant v = normalised(key);
    if (v.isNull()) return {};
    if (v.typeId() == QMetaType::LongLong) return QString::number(v.toLongLong());
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        // Below this limit a double holds every whole number exactly, so the conversion to qint64
        // loses nothing.
        if (d == std::floor(d) && std::fabs(d) < 9.0e15) return QString::number(qint64(d));
        return QString::number(d, 'g', 17);
    }
    const QString text = v.toString();
    bool whole = false;
    const qint64 n = text.trimmed().toLongLong(&whole);
    return whole ? QString::number(n) : text;
}

namespace {

// Used both to fill the cache and to compare in lookupKeyOf(), so a stored number 2 matches the
// typed text "2".
QString resultText(const QVariant& v)
{
    if (v.isNull()) return {};
    if (v.typeId() == QMetaType::LongLong) return QString::number(v.toLongLong());
    if (v.typeId() == QMetaType::Double) return formatGeneral(v.toDouble());
    if (v.typeId() == QMetaType::QByteArray) return QString::fromUtf8(v.toByteArray());
    return v.toString();
}

} // namespace

// The first call after a change reads the whole lookup dataset into a hash, and later calls only
// search it.
QVariant Dataset::lookupValue(const Lookup& lookup, const QVariant& key) const
{
    const Dataset* list = lookup.field.lookupDataset;
    const QString wanted = keyText(key);
    if (wanted.isEmpty() || !list || !list->isOpen()) return {};
    if (!lookup.loaded) {
        auto& entry = const_cast<Lookup&>(lookup);
        entry.results.clear();
        const int rows = list->recordCount();
        for (int i = 0; i < rows; ++i) {
            const QString k = keyText(list->valueAt(i, lookup.field.lookupKeyField));
            if (k.isEmpty() || entry.results.contains(k)) continue; // the first row with a key wins
            QString result = resultText(list->valueAt(i, lookup.field.lookupResultField));
            // A size of zero or less means no limit.
            if (lookup.field.size > 0) result.truncate(lookup.field.size);
            entry.results.insert(k, result);
        }
        // Set last, so if reading a row throws, the next call starts the table afresh.
        entry.loaded = true;
    }
    const auto it = lookup.results.constFind(wanted);
    if (it == lookup.results.constEnd() || it->isEmpty()) return {};
    return *it;
}

// The reverse of lookupValue(): scans for the first row showing this text and returns its key.
// Null gives a null key, which clears the key field. A missing, closed or unmatched list throws,
// so setValue() never stores a wrong key.
QVariant Dataset::lookupKeyOf(const LookupField& field, const QVariant& result) const
{
    const QVariant wanted = normalised(result);
    if (wanted.isNull()) return {};
    const Dataset* list = field.lookupDataset;
    if (list && list->isOpen()) {
        const QString text = resultText(wanted);
        const int rows = list->recordCount();
        for (int i = 0; i < rows; ++i) {
            if (resultText(list->valueAt(i, field.lookupResultField)) == text)
                return list->valueAt(i, field.lookupKeyField);
        }
    }
    throw Error(
        QStringLiteral("Значения \"%1\" нет в таблице %2: поле \"%3\" таблицы %4 не изменено.")
            .arg(resultText(wanted), list ? list->describeTable() : QString(), field.name, describeTable()));
}

} // namespace plat
