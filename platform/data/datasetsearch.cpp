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
// followed by it, in SQLite's byte order of UTF-8.
const QString PrefixEnd = QString::fromUcs4(U"\U0010FFFF");

} // namespace

bool Dataset::locate(const QString& field, const QVariant& value)
{
    requireOpen();
    const int column = columnIndex(field);
    leaveRow();
    followOtherWriters();
    if (storedRows() == 0) return false;

    // The search runs in SQLite over the same filter and order as the row ids, so the
    // first match in SQL order is the first match in the dataset's order.
    const QString name = quoted(m_columns.at(column).name);
    const QVariant key = normalised(value);
    const QString where = filteredWhere(equalsCondition(name, key, 2));
    Statement find(*m_statements, QStringLiteral("SELECT rowid FROM ") + quotedTable() + where +
                                      orderClause() + QStringLiteral(" LIMIT 1"));
    if (!find.ok()) throwSqlite(QStringLiteral("Не удалось выполнить поиск"));
    bindFilter(find.get());
    if (!key.isNull()) bindValue(find.get(), 2, key);
    const int rc = sqlite3_step(find.get());
    if (rc == SQLITE_DONE) return false;
    if (rc != SQLITE_ROW) throwSqlite(QStringLiteral("Не удалось выполнить поиск"));
    const qint64 id = sqlite3_column_int64(find.get(), 0);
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
    const QString name = quoted(m_columns.at(column).name);
    const QString condition = equalsCondition(name, key, 1);
    Statement find(*m_statements,
                   QStringLiteral("SELECT 1 FROM %1 WHERE %2 LIMIT 1").arg(quotedTable(), condition));
    if (!find.ok()) throwSqlite(QStringLiteral("Не удалось выполнить поиск"));
    if (!key.isNull()) bindValue(find.get(), 1, key);
    const int rc = sqlite3_step(find.get());
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) throwSqlite(QStringLiteral("Не удалось выполнить поиск"));
    return rc == SQLITE_ROW;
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
    Statement find(*m_statements,
                   QStringLiteral("SELECT rowid, %1 FROM %2%3%4")
                       .arg(name, quotedTable(), where, withinFilter ? orderClause() : QString()));
    if (!find.ok()) throwSqlite(QStringLiteral("Не удалось выполнить поиск"));
    if (filtered) bindFilter(find.get());
    bindValue(find.get(), 2, key);
    int rc;
    while ((rc = sqlite3_step(find.get())) == SQLITE_ROW) {
        if (sqlite3_column_type(find.get(), 1) != SQLITE_TEXT) continue;
        if (QString::compare(columnValue(find.get(), 1).toString(), text, Qt::CaseInsensitive) == 0)
            return sqlite3_column_int64(find.get(), 0);
    }
    if (rc != SQLITE_DONE) throwSqlite(QStringLiteral("Не удалось выполнить поиск"));
    return -1;
}

QVector<qint64> Dataset::caselessMatches(int column, const QString& text, bool withinFilter) const
{
    // SQLite folds only ASCII letters, so the field's ordinary index is searched once per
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
    const QString condition = whole ? QStringLiteral("%1 = ?2 COLLATE BINARY").arg(name)
                                    : QStringLiteral("%1 >= ?2 AND %1 < ?3").arg(name);
    const QString where = filtered ? filteredWhere(condition) : QStringLiteral(" WHERE ") + condition;
    Statement find(*m_statements,
                   QStringLiteral("SELECT rowid, %1 FROM %2%3").arg(name, quotedTable(), where));
    if (!find.ok()) throwSqlite(QStringLiteral("Не удалось выполнить поиск"));
    QVector<qint64> ids;
    for (const QString& prefix : std::as_const(prefixes)) {
        sqlite3_reset(find.get());
        if (filtered) bindFilter(find.get());
        bindValue(find.get(), 2, prefix);
        if (!whole) bindValue(find.get(), 3, prefix + PrefixEnd);
        int rc;
        while ((rc = sqlite3_step(find.get())) == SQLITE_ROW) {
            if (sqlite3_column_type(find.get(), 1) != SQLITE_TEXT) continue;
            const QVariant stored = columnValue(find.get(), 1);
            if (QString::compare(stored.toString(), text, Qt::CaseInsensitive) == 0)
                ids.append(sqlite3_column_int64(find.get(), 0));
        }
        if (rc != SQLITE_DONE) throwSqlite(QStringLiteral("Не удалось выполнить поиск"));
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
        Statement first(*m_statements, QStringLiteral("SELECT rowid FROM %1 WHERE rowid IN (%2)%3 LIMIT 1")
                                           .arg(quotedTable(), marks.join(QLatin1Char(',')), orderClause()));
        if (!first.ok()) throwSqlite(QStringLiteral("Не удалось выполнить поиск"));
        for (int i = 0; i < n; ++i)
            sqlite3_bind_int64(first.get(), i + 1, ids.at(from + i));
        const int rc = sqlite3_step(first.get());
        if (rc == SQLITE_ROW)
            winners.append(sqlite3_column_int64(first.get(), 0));
        else if (rc != SQLITE_DONE)
            throwSqlite(QStringLiteral("Не удалось выполнить поиск"));
    }
    if (winners.size() <= 1) return winners.isEmpty() ? -1 : winners.first();
    return firstInOrder(winners);
}

} // namespace plat
