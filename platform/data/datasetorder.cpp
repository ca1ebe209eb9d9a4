// The dataset's order and filter: parsing them, their SQL, changing them, and where a row
// stands in the order, counted through the sort fields' index.

#include "data/dataset_p.h"

#include "app/error.h"

namespace plat {

namespace {

// Conditions carry unnumbered parameter marks; they are numbered when a statement is
// made of them, after the filter's ?1.
const QChar Mark(0x01);

QString numbered(const QString& condition, int* next)
{
    QString text;
    text.reserve(condition.size() + 8);
    for (const QChar c : condition) {
        if (c == Mark)
            text += QStringLiteral("?%1").arg((*next)++);
        else
            text += c;
    }
    return text;
}

// Binds a piece's values from parameter `first` on: the row's sort values, or its row key.
void bindOrderPart(Query& query, int first, const QVector<int>& binds, const QVector<QVariant>& values,
                   qint64 rowId)
{
    for (int i = 0; i < binds.size(); ++i) {
        if (binds[i] < 0)
            query.bindInt64(first + i, rowId);
        else
            query.bind(first + i, values.at(binds[i]));
    }
}

} // namespace

void Dataset::parseSortAndFilter()
{
    m_sortColumns.clear();
    m_sortSources.clear();
    const QStringList parts = m_sort.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        const QStringList words = part.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty()) continue;
        bool descending = false;
        if (words.size() == 2 && words[1].compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0)
            descending = true;
        else if (words.size() != 1 &&
                 !(words.size() == 2 && words[1].compare(QLatin1String("ASC"), Qt::CaseInsensitive) == 0))
            throw Error(QStringLiteral("Неверный порядок сортировки таблицы %1: \"%2\"")
                            .arg(describeTable(), m_sort));
        const int source = columnIndex(words[0]);
        const QString key = m_sortKeys.value(m_columns.at(source).name.toLower());
        m_sortColumns.append({key.isEmpty() ? source : columnIndex(key), descending});
        m_sortSources.append(source);
    }
    if (!m_filterField.isEmpty()) columnIndex(m_filterField);
}

QString Dataset::orderClause(bool reversed) const
{
    QStringList terms;
    for (const auto& [column, descending] : m_sortColumns) {
        const bool down = descending != reversed;
        terms << quoted(m_columns.at(column).name) + (down ? QStringLiteral(" DESC") : QString()) +
                     m_conn->nullsOrder(down);
    }
    terms << (reversed ? m_rowIdColumn + QStringLiteral(" DESC") : m_rowIdColumn);
    return QStringLiteral(" ORDER BY ") + terms.join(QLatin1String(", "));
}

QString Dataset::equalsCondition(int column, const QVariant& key, int param, bool* binds) const
{
    const QString name = quoted(m_columns.at(column).name);
    const QVariant value = normalised(key);
    const bool strict = m_conn->strictTypes();
    const bool number = strict && isNumericField(m_columns.at(column).name);
    *binds = false;
    if (value.isNull()) {
        // A number column of a strict store holds no empty text to match.
        return number ? QStringLiteral("%1 IS NULL").arg(name)
                      : QStringLiteral("(%1 IS NULL OR %1 = '')").arg(name);
    }
    if (number && value.typeId() != QMetaType::LongLong && value.typeId() != QMetaType::Double) {
        bool isNumber = false;
        value.toString().toDouble(&isNumber);
        if (!isNumber) return QStringLiteral("1 = 0");
    }
    *binds = true;
    // The exact comparison keeps text comparison exact even on a column declared caseless.
    return QStringLiteral("%1 = ?%2%3").arg(name, QString::number(param), m_conn->exactText());
}

QString Dataset::filterCondition(bool* binds) const
{
    *binds = false;
    const int column = columnIndex(m_filterField);
    if (!m_filterBelow) return equalsCondition(column, m_filterValue, 1, binds);
    const QString name = quoted(m_columns.at(column).name);
    const QVariant value = normalised(m_filterValue);
    // Nothing is below a blank; and a blank is below nothing, though SQLite orders an
    // empty text before every other.
    if (value.isNull()) return QStringLiteral("1 = 0");
    *binds = true;
    if (m_conn->strictTypes() && isNumericField(m_columns.at(column).name)) {
        bool isNumber = value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Double;
        if (!isNumber) value.toString().toDouble(&isNumber);
        if (!isNumber) {
            *binds = false;
            return QStringLiteral("1 = 0");
        }
        return QStringLiteral("%1 < ?1").arg(name);
    }
    // One range of the field's index; the exact comparison orders texts by their bytes
    // whatever the column's collation.
    return QStringLiteral("(%1 < ?1%2 AND %1 <> '')").arg(name, m_conn->exactText());
}

QString Dataset::whereClause() const
{
    if (m_filterField.isEmpty()) return {};
    bool binds = false;
    return QStringLiteral(" WHERE ") + filterCondition(&binds);
}

QString Dataset::filteredWhere(const QString& condition) const
{
    const QString filter = whereClause();
    return filter.isEmpty() ? QStringLiteral(" WHERE ") + condition
                            : filter + QStringLiteral(" AND ") + condition;
}

void Dataset::bindFilter(Query& query) const
{
    if (m_filterField.isEmpty()) return;
    bool binds = false;
    filterCondition(&binds);
    if (binds) query.bind(1, normalised(m_filterValue));
}

void Dataset::setSort(const QString& fields)
{
    if (!isOpen()) {
        m_sort = fields;
        return;
    }
    leaveRow(); // stored under the order it was edited in
    // Taken before the order changes: a paged view reads ids in its current order.
    const qint64 keep = rowId();
    const QString old = m_sort;
    m_sort = fields;
    try {
        parseSortAndFilter();
    } catch (...) {
        m_sort = old;
        parseSortAndFilter();
        throw;
    }
    reloadRowIds(keep, false); // the same rows in another order: their count stands
    Q_EMIT rowsChanged();
    if (rowId() != keep) Q_EMIT currentChanged();
}

void Dataset::setSortKey(const QString& field, const QString& keyColumn)
{
    const QString name = field.toLower();
    const QString old = m_sortKeys.value(name);
    auto put = [&](const QString& key) {
        if (key.isEmpty())
            m_sortKeys.remove(name);
        else
            m_sortKeys.insert(name, key);
    };
    put(keyColumn);
    if (!isOpen() || m_sort.isEmpty()) return;
    try {
        setSort(m_sort);
    } catch (...) {
        put(old);
        parseSortAndFilter();
        throw;
    }
}

void Dataset::setFilter(const QString& field, const QVariant& value)
{
    applyFilter(field, value, false);
}

void Dataset::setFilterBelow(const QString& field, const QVariant& value)
{
    applyFilter(field, value, !field.isEmpty());
}

void Dataset::applyFilter(const QString& field, const QVariant& value, bool below)
{
    if (!isOpen()) {
        m_filterField = field;
        m_filterValue = value;
        m_filterBelow = below;
        return;
    }
    if (!field.isEmpty()) columnIndex(field);
    leaveRow();
    const qint64 keep = rowId();
    m_filterField = field;
    m_filterValue = value;
    m_filterBelow = below;
    reloadRowIds(keep);
    Q_EMIT rowsChanged();
    if (rowId() != keep) {
        m_bof = m_eof = storedRows() == 0;
        Q_EMIT currentChanged();
    }
}

// ---- where a row stands in the order ----

std::unique_ptr<Dataset::OrderKey> Dataset::orderKeyOf(qint64 id) const
{
    QStringList names;
    for (const auto& sortColumn : m_sortColumns)
        names << quoted(m_columns.at(sortColumn.first).name);
    names << m_rowIdColumn;
    Query read = m_conn->query(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?1")
                                   .arg(names.join(QLatin1String(", ")), quotedTable(), m_rowIdColumn));
    if (!read.ok()) throwStore(QStringLiteral("Не удалось прочитать запись"));
    read.bindInt64(1, id);
    if (!read.next()) {
        if (read.failed()) throwStore(QStringLiteral("Не удалось прочитать запись"));
        return nullptr;
    }
    auto key = std::make_unique<OrderKey>();
    for (int i = 0; i < m_sortColumns.size(); ++i)
        key->values.append(read.storedValue(i));
    key->rowId = id;
    return key;
}

QVector<Dataset::OrderPart> Dataset::orderParts(const OrderKey& key, bool after) const
{
    // Rows are ordered by the sort fields, then the row key; NULL comes first in an ascending
    // field and last in a descending one. "After the row" is the union of: equal in the
    // first k fields and later in field k, for k from the last term back to the first.
    // The pieces are disjoint and listed nearest first, so their rows, each piece in
    // order, concatenate into the order itself. Each piece is one range of an index.
    QVector<OrderPart> parts;
    const int n = int(m_sortColumns.size());
    for (int k = n; k >= 0; --k) {
        QString prefix;
        QVector<int> prefixBinds;
        for (int j = 0; j < k; ++j) {
            const QString name = quoted(m_columns.at(m_sortColumns.at(j).first).name);
            if (key.values.at(j).isNull()) {
                prefix += name + QStringLiteral(" IS NULL AND ");
            } else {
                prefix += name + QStringLiteral(" = ") + Mark + QStringLiteral(" AND ");
                prefixBinds << j;
            }
        }
        QVector<QPair<QString, bool>> pieces; // condition, whether it takes the value
        if (k == n) {
            pieces.append(
                {m_rowIdColumn + (after ? QStringLiteral(" > ") : QStringLiteral(" < ")) + Mark, true});
        } else {
            const QString name = quoted(m_columns.at(m_sortColumns.at(k).first).name);
            const bool towardsLarger = after != m_sortColumns.at(k).second;
            if (key.values.at(k).isNull()) {
                if (towardsLarger) pieces.append({name + QStringLiteral(" IS NOT NULL"), false});
            } else if (towardsLarger) {
                pieces.append({name + QStringLiteral(" > ") + Mark, true});
            } else {
                pieces.append({name + QStringLiteral(" < ") + Mark, true});
                pieces.append({name + QStringLiteral(" IS NULL"), false});
            }
        }
        for (const auto& [condition, takesValue] : pieces) {
            OrderPart part;
            part.condition = prefix + condition;
            part.binds = prefixBinds;
            if (takesValue) part.binds << (k == n ? -1 : k);
            parts.append(part);
        }
    }
    return parts;
}

QVector<qint64> Dataset::idsBeside(const OrderKey& key, bool after, int limit) const
{
    QVector<qint64> ids;
    if (limit <= 0) return ids;
    const QString order = orderClause(!after);
    for (const OrderPart& part : orderParts(key, after)) {
        if (ids.size() >= limit) break;
        int next = 2;
        const QString condition = numbered(part.condition, &next);
        const QString where = filteredWhere(condition);
        Query select = m_conn->query(QStringLiteral("SELECT %1 FROM %2%3%4 LIMIT ?%5")
                                         .arg(m_rowIdColumn, quotedTable(), where, order)
                                         .arg(next));
        if (!select.ok()) throwStore(QStringLiteral("Не удалось прочитать записи"));
        bindFilter(select);
        bindOrderPart(select, 2, part.binds, key.values, key.rowId);
        select.bindInt64(next, limit - int(ids.size()));
        while (select.next())
            ids.append(select.int64(0));
        if (select.failed()) throwStore(QStringLiteral("Не удалось прочитать записи"));
    }
    return ids;
}

qint64 Dataset::countParts(const QVector<OrderPart>& parts, const OrderKey& key) const
{
    qint64 total = 0;
    for (const OrderPart& part : parts) {
        int next = 2;
        const QString condition = numbered(part.condition, &next);
        const QString where = filteredWhere(condition);
        Query count = m_conn->query(QStringLiteral("SELECT count(*) FROM %1%2").arg(quotedTable(), where));
        if (!count.ok()) throwStore(QStringLiteral("Не удалось прочитать записи"));
        bindFilter(count);
        bindOrderPart(count, 2, part.binds, key.values, key.rowId);
        if (!count.next()) throwStore(QStringLiteral("Не удалось прочитать записи"));
        total += count.int64(0);
    }
    return total;
}

qint64 Dataset::countBefore(const OrderKey& key, qint64 total, bool shown) const
{
    // Counting walks the index entry by entry, so the shorter side is counted: the rows
    // after the row when a sample says it stands in the second half of the view.
    if (total > 4 * qint64(m_pageSize) && mostlyBefore(key))
        return total - (shown ? 1 : 0) - countParts(orderParts(key, true), key);
    return countParts(orderParts(key, false), key);
}

bool Dataset::mostlyBefore(const OrderKey& key) const
{
    // Rows spread evenly over the row keys stand for the view; which of them come before
    // the row tells roughly where it stands. A wrong guess costs time, never the answer.
    // Two subqueries: SQLite finds a lone min() or max() at the end of the table's tree,
    // but scans the whole table for both in one.
    Query span = m_conn->query(QStringLiteral("SELECT (SELECT min(%2) FROM %1), (SELECT max(%2) FROM %1)")
                                   .arg(quotedTable(), m_rowIdColumn));
    if (!span.ok() || !span.next()) return false;
    const qint64 low = span.int64(0);
    const qint64 high = span.int64(1);
    constexpr int Samples = 48;
    if (high - low < Samples) return false;

    QStringList marks;
    for (int i = 0; i < Samples; ++i)
        marks << QStringLiteral("?%1").arg(i + 2);
    int next = Samples + 2;
    QStringList before;
    QVector<int> binds;
    for (const OrderPart& part : orderParts(key, false)) {
        before << QStringLiteral("(%1)").arg(numbered(part.condition, &next));
        binds << part.binds;
    }
    if (before.isEmpty()) return false;
    const QString where =
        filteredWhere(QStringLiteral("%1 IN (%2)").arg(m_rowIdColumn, marks.join(QLatin1Char(','))));
    Query sample = m_conn->query(
        QStringLiteral("SELECT count(*), coalesce(sum(CASE WHEN %1 THEN 1 ELSE 0 END), 0) FROM %2%3")
            .arg(before.join(QLatin1String(" OR ")), quotedTable(), where));
    if (!sample.ok()) return false;
    bindFilter(sample);
    for (int i = 0; i < Samples; ++i)
        sample.bindInt64(i + 2, low + (high - low) * (2 * i + 1) / (2 * Samples));
    bindOrderPart(sample, Samples + 2, binds, key.values, key.rowId);
    if (!sample.next()) return false;
    const qint64 seen = sample.int64(0);
    const qint64 earlier = sample.int64(1);
    return seen >= Samples / 4 && 2 * earlier > seen;
}

} // namespace plat
