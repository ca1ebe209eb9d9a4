// Searching: locate() exactly or ignoring letter case, and whether a value is stored at
// all.

#include "data/dataset_p.h"

#include <algorithm>

namespace plat {

namespace {

bool hasCasedLetter(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.toLower() != c.toUpper(); });
}

// The highest code point: any text that begins with a prefix sorts below the prefix
// followed by it, in the byte order of UTF-8 the stores sort texts in.
const QString PrefixEnd = QString::fromUcs4(U"\U0010FFFF");

} // namespace

bool Dataset::locate(const QString& field, const QVariant& value)
{
    requireOpen();
    const int column = columnIndex(field);
    leaveRow();
    followOtherWriters();
    if (storedRows() == 0) return false;

    // The search runs in the store over the same filter and order as the row ids, so the
    // first match in SQL order is the first match in the dataset's order.
    const QVariant key = normalised(value);
    bool binds = false;
    const QString where = filteredWhere(equalsCondition(column, key, 2, &binds));
    Query find = m_conn->query(QStringLiteral("SELECT ") + m_rowIdColumn + QStringLiteral(" FROM ") +
                               quotedTable() + where + orderClause() + QStringLiteral(" LIMIT 1"));
    if (!find.ok()) throwStore(QStringLiteral("Не удалось выполнить поиск"));
    bindFilter(find);
    if (binds) find.bind(2, key);
    if (!find.next()) {
        if (find.failed()) throwStore(QStringLiteral("Не удалось выполнить поиск"));
        return false;
    }
    const qint64 id = find.int64(0);
    return moveToRowId(id);
}

bool Dataset::locate(const QString& field, const QVariant& value, LocateOptions options)
{
    const QVariant key = normalised(value);
    // Without a letter to fold, ignoring case changes nothing: the exact search it is.
    if (!options.testFlag(LocateOption::CaseInsensitive) || key.typeId() != QMetaType::QString ||
        !hasCasedLetter(key.toString()))
        return locate(field, value);
    requireOpen();
    const int column = columnIndex(field);
    leaveRow();
    followOtherWriters();
    if (storedRows() == 0) return false;
    const qint64 id = caselessMatch(column, key.toString(), true);
    return id >= 0 && moveToRowId(id);
}

bool Dataset::containsValue(const QString& field, const QVariant& value, LocateOptions options) const
{
    requireOpen();
    const int column = columnIndex(field);
    const QVariant key = normalised(value);
    if (options.testFlag(LocateOption::CaseInsensitive) && key.typeId() == QMetaType::QString &&
        hasCasedLetter(key.toString()))
        return caselessMatch(column, key.toString(), false) >= 0;
    bool binds = false;
    const QString condition = equalsCondition(column, key, 1, &binds);
    Query find =
        m_conn->query(QStringLiteral("SELECT 1 FROM %1 WHERE %2 LIMIT 1").arg(quotedTable(), condition));
    if (!find.ok()) throwStore(QStringLiteral("Не удалось выполнить поиск"));
    if (binds) find.bind(1, key);
    const bool found = find.next();
    if (find.failed()) throwStore(QStringLiteral("Не удалось выполнить поиск"));
    return found;
}

void Dataset::setCaselessKey(const QString& field, const QString& keyColumn,
                             std::function<QString(const QString&)> caselessKey)
{
    if (keyColumn.isEmpty() || !caselessKey)
        m_caselessKeys.remove(field.toLower());
    else
        m_caselessKeys.insert(field.toLower(), {keyColumn, std::move(caselessKey)});
}

qint64 Dataset::caselessMatch(int column, const QString& text, bool withinFilter) const
{
    // A number column of a strict store holds no letters.
    if (m_conn->strictTypes() && isNumericField(m_columns.at(column).name)) return -1;
    const auto keyed = m_caselessKeys.constFind(m_columns.at(column).name.toLower());
    const QString key = keyed == m_caselessKeys.constEnd() ? QString() : keyed->of(text);
    const auto keyColumn = key.isEmpty() ? m_columnByLowerName.constEnd()
                                         : m_columnByLowerName.constFind(keyed->column.toLower());
    if (keyColumn == m_columnByLowerName.constEnd())
        return firstInOrder(caselessMatches(column, text, withinFilter));

    // Every spelling of the text shares its key: the key's index holds the candidates,
    // in the dataset's order when the dataset is sorted by the field, and the first that
    // matches is the one.
    const QString name = quoted(m_columns.at(column).name);
    const bool filtered = withinFilter && !m_filterField.isEmpty();
    const QString condition = QStringLiteral("%1 = ?2").arg(quoted(m_columns.at(*keyColumn).name));
    const QString where = filtered ? filteredWhere(condition) : QStringLiteral(" WHERE ") + condition;
    Query find = m_conn->query(
        QStringLiteral("SELECT %1, %2 FROM %3%4%5")
            .arg(m_rowIdColumn, name, quotedTable(), where, withinFilter ? orderClause() : QString()));
    if (!find.ok()) throwStore(QStringLiteral("Не удалось выполнить поиск"));
    if (filtered) bindFilter(find);
    find.bind(2, key);
    while (find.next()) {
        if (!find.isText(1)) continue;
        if (QString::compare(find.value(1).toString(), text, Qt::CaseInsensitive) == 0) return find.int64(0);
    }
    if (find.failed()) throwStore(QStringLiteral("Не удалось выполнить поиск"));
    return -1;
}

QVector<qint64> Dataset::caselessMatches(int column, const QString& text, bool withinFilter) const
{
    // SQLite folds only ASCII letters (and a column in byte order none), so the field's
    // ordinary index is searched once per
    // spelling of the text's first letters ("аСП", "Асп", ...; at most 32), each a narrow
    // range, and every row found is compared with the case folded here. Another program's
    // rows need no extra column or collation for this.
    QStringList prefixes{QString()};
    int expanded = 0;
    for (const QChar c : text) {
        if (c.isSurrogate()) break;
        const QChar lower = c.toLower();
        const QChar upper = c.toUpper();
        const int spellings = lower == upper ? 1 : (c != lower && c != upper ? 3 : 2);
        if (prefixes.size() * spellings > 32) break;
        QStringList longer;
        for (const QString& p : std::as_const(prefixes)) {
            longer << p + lower;
            if (upper != lower) longer << p + upper;
            if (c != lower && c != upper) longer << p + c;
        }
        prefixes = longer;
        ++expanded;
    }
    const bool whole = expanded == text.size();

    const QString name = quoted(m_columns.at(column).name);
    const bool filtered = withinFilter && !m_filterField.isEmpty();
    const QString condition = whole ? QStringLiteral("%1 = ?2%2").arg(name, m_conn->exactText())
                                    : QStringLiteral("%1 >= ?2 AND %1 < ?3").arg(name);
    const QString where = filtered ? filteredWhere(condition) : QStringLiteral(" WHERE ") + condition;
    Query find = m_conn->query(
        QStringLiteral("SELECT %1, %2 FROM %3%4").arg(m_rowIdColumn, name, quotedTable(), where));
    if (!find.ok()) throwStore(QStringLiteral("Не удалось выполнить поиск"));
    QVector<qint64> ids;
    for (const QString& prefix : std::as_const(prefixes)) {
        find.reset();
        if (filtered) bindFilter(find);
        find.bind(2, prefix);
        if (!whole) find.bind(3, QString(prefix + PrefixEnd));
        while (find.next()) {
            if (!find.isText(1)) continue;
            if (QString::compare(find.value(1).toString(), text, Qt::CaseInsensitive) == 0)
                ids.append(find.int64(0));
        }
        if (find.failed()) throwStore(QStringLiteral("Не удалось выполнить поиск"));
    }
    return ids;
}

qint64 Dataset::firstInOrder(const QVector<qint64>& ids) const
{
    if (ids.isEmpty()) return -1;
    if (ids.size() == 1) return ids.first();
    // The dataset's order decides among several matches; a few hundred ids per query.
    constexpr int Chunk = 400;
    QVector<qint64> winners;
    for (int from = 0; from < ids.size(); from += Chunk) {
        const int n = std::min<int>(Chunk, int(ids.size()) - from);
        QStringList marks;
        for (int i = 0; i < n; ++i)
            marks << QStringLiteral("?%1").arg(i + 1);
        Query first = m_conn->query(
            QStringLiteral("SELECT %1 FROM %2 WHERE %1 IN (%3)%4 LIMIT 1")
                .arg(m_rowIdColumn, quotedTable(), marks.join(QLatin1Char(',')), orderClause()));
        if (!first.ok()) throwStore(QStringLiteral("Не удалось выполнить поиск"));
        for (int i = 0; i < n; ++i)
            first.bindInt64(i + 1, ids.at(from + i));
        if (first.next())
            winners.append(first.int64(0));
        else if (first.failed())
            throwStore(QStringLiteral("Не удалось выполнить поиск"));
    }
    if (winners.size() <= 1) return winners.isEmpty() ? -1 : winners.first();
    return firstInOrder(winners);
}

} // namespace plat
