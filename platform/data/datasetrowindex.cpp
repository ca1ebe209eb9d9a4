// The row index: the ids of the stored rows in the dataset's order, read whole for a
// table of up to wholeReadLimit() rows and by pages for a larger one.

#include "data/dataset_p.h"

#include <algorithm>
#include <limits>

namespace plat {

// A paged view knows its row count and keeps runs of consecutive row ids it has read
// (a few thousand ids at most). Rows next to a run are found from the run's edge row
// through the sort field's index (the rows after or before it in the order); rows far
// from every run by their offset from the nearer end. The position of a row (after a
// search, a post or a new sort) is the count of rows before it in the order, which the
// same index answers; a row added, moved or removed shifts the runs instead of throwing
// them away.

namespace {

// At most this many row ids are kept in runs; beyond it the runs start afresh.
constexpr int RunLimit = 16384;

} // namespace

void Dataset::reloadRowIds(qint64 keepRowId, bool recount)
{
    const int oldIndex = m_index;

    // The count decides how the view is read: whole (a snapshot, as small tables always
    // were) or by pages. A new sort does not change it.
    const qint64 version = dataVersion();
    const qint64 count = recount || !m_paged ? viewCount(version) : m_pagedCount;
    m_rowCache.clear();
    m_runs.clear();
    m_dataVersion = version;

    if (count > m_wholeReadLimit) {
        m_paged = true;
        m_rowIds.clear();
        m_pagedCount = int(std::min<qint64>(count, std::numeric_limits<int>::max()));
        int found = -1;
        if (keepRowId >= 0) {
            if (const auto key = orderKeyOf(keepRowId)) {
                // A row the view no longer shows (a filter since chosen, another copy's
                // change) gives way to the first after it in the order, or the last: the
                // list stays where it was being read, and no page far from either end is
                // read by its offset.
                const bool shown = inView(keepRowId);
                const qint64 before = countBefore(*key, m_pagedCount, shown);
                if (before < m_pagedCount) {
                    found = int(before);
                    primeAround(found, *key, shown);
                } else if (!shown) {
                    found = m_pagedCount - 1;
                }
            }
        }
        m_index = found >= 0 ? found : std::clamp(oldIndex, 0, m_pagedCount - 1);
        return;
    }

    Query select = m_conn->query(QStringLiteral("SELECT ") + m_rowIdColumn + QStringLiteral(" FROM ") +
                                 quotedTable() + whereClause() + orderClause());
    if (!select.ok()) throwStore(QStringLiteral("Не удалось прочитать записи"));
    bindFilter(select);
    QVector<qint64> ids;
    ids.reserve(int(count));
    while (select.next())
        ids.append(select.int64(0));
    if (select.failed()) throwStore(QStringLiteral("Не удалось прочитать записи"));

    m_paged = false;
    m_pagedCount = 0;
    m_rowIds = std::move(ids);
    const auto found =
        keepRowId < 0 ? m_rowIds.cend() : std::find(m_rowIds.cbegin(), m_rowIds.cend(), keepRowId);
    std::unique_ptr<OrderKey> gone;
    if (found != m_rowIds.cend())
        m_index = int(found - m_rowIds.cbegin());
    else if (m_rowIds.isEmpty())
        m_index = -1;
    else if (keepRowId >= 0 && (gone = orderKeyOf(keepRowId)))
        // As a paged view: the first row after it in the order, or the last.
        m_index = int(std::min<qint64>(countParts(orderParts(*gone, false), *gone), m_rowIds.size() - 1));
    else
        m_index = std::clamp(oldIndex, 0, int(m_rowIds.size()) - 1);
    if (m_rowIds.isEmpty()) m_bof = m_eof = true;
}
QString Dataset::countKey() const
{
    if (m_filterField.isEmpty()) return {};
    // The type counts: a column compares the number 5 and the text "5" differently.
    const QVariant value = normalised(m_filterValue);
    return QStringLiteral("%1%2\x1f%3\x1f%4")
        .arg(m_filterBelow ? QStringLiteral("<") : QString(), m_columns.at(columnIndex(m_filterField)).name)
        .arg(value.isNull() ? -1 : value.typeId())
        .arg(value.toString());
}

qint64 Dataset::viewCount(qint64 version)
{
    if (version != m_countsVersion || version < 0) {
        m_counts.clear();
        m_countsVersion = version;
    }
    const QString key = countKey();
    const auto known = m_counts.constFind(key);
    if (known != m_counts.constEnd()) return *known;
    Query counter = m_conn->query(QStringLiteral("SELECT count(*) FROM ") + quotedTable() + whereClause());
    if (!counter.ok()) throwStore(QStringLiteral("Не удалось прочитать записи"));
    bindFilter(counter);
    if (!counter.next()) throwStore(QStringLiteral("Не удалось прочитать записи"));
    const qint64 count = counter.int64(0);
    if (version >= 0) m_counts.insert(key, count);
    return count;
}

void Dataset::noteOwnWrite(int rowsAdded)
{
    // A write of ours leaves the data version as it was: the whole table's count follows
    // it, while the counts of filters it may have moved a row into or out of are dropped.
    const auto total = m_counts.constFind(QString());
    const qint64 rows = total == m_counts.constEnd() ? -1 : *total + rowsAdded;
    m_counts.clear();
    if (rows >= 0) m_counts.insert(QString(), rows);
}

int Dataset::storedRows() const
{
    return m_paged ? m_pagedCount : int(m_rowIds.size());
}

qint64 Dataset::storedId(int index) const
{
    if (!m_paged) return m_rowIds.at(index);
    if (index < 0 || index >= m_pagedCount) return -1;
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto it = m_runs.upperBound(index);
        if (it != m_runs.cbegin()) {
            --it;
            if (index < it.key() + it->size()) return it->at(index - it.key());
        }
        if (attempt == 0) loadAround(index);
    }
    // Rows another program deleted since the count show blank until refresh.
    return -1;
}

qint64 Dataset::knownStoredId(int index) const
{
    if (!m_paged) return index >= 0 && index < m_rowIds.size() ? m_rowIds.at(index) : -1;
    auto it = m_runs.upperBound(index);
    if (it == m_runs.cbegin()) return -1;
    --it;
    return index < it.key() + it->size() ? it->at(index - it.key()) : -1;
}

int Dataset::indexOfStored(qint64 id)
{
    if (!m_paged) {
        const auto at = std::find(m_rowIds.cbegin(), m_rowIds.cend(), id);
        return at == m_rowIds.cend() ? -1 : int(at - m_rowIds.cbegin());
    }
    for (auto it = m_runs.cbegin(); it != m_runs.cend(); ++it) {
        const qsizetype at = it->indexOf(id);
        if (at >= 0) return it.key() + int(at);
    }
    if (!inView(id)) return -1;
    const auto key = orderKeyOf(id);
    if (!key) return -1;
    const qint64 before = countBefore(*key, m_pagedCount);
    if (before < 0 || before >= m_pagedCount) return -1; // the count is out of date: the caller reads again
    primeAround(int(before), *key);
    return int(before);
}

void Dataset::removeStoredAt(int index)
{
    if (!m_paged) {
        m_rowIds.removeAt(index);
        return;
    }
    --m_pagedCount;
    QMap<int, QVector<qint64>> shifted;
    for (auto it = m_runs.cbegin(); it != m_runs.cend(); ++it) {
        const int start = it.key();
        if (index >= start && index < start + it->size()) {
            QVector<qint64> ids = *it;
            ids.removeAt(index - start);
            if (!ids.isEmpty()) shifted.insert(start, ids);
        } else {
            shifted.insert(start > index ? start - 1 : start, *it);
        }
    }
    m_runs = shifted;
    addRun(0, {}); // joins runs that now touch
}

void Dataset::insertStoredAt(int index, qint64 id)
{
    ++m_pagedCount;
    QMap<int, QVector<qint64>> shifted;
    bool placed = false;
    for (auto it = m_runs.cbegin(); it != m_runs.cend(); ++it) {
        const int start = it.key();
        if (index > start && index < start + it->size()) {
            QVector<qint64> ids = *it;
            ids.insert(index - start, id);
            shifted.insert(start, ids);
            placed = true;
        } else {
            shifted.insert(start >= index ? start + 1 : start, *it);
        }
    }
    m_runs = shifted;
    addRun(index, placed ? QVector<qint64>() : QVector<qint64>{id});
}

void Dataset::addRun(int start, const QVector<qint64>& ids) const
{
    int total = int(ids.size());
    for (const auto& run : std::as_const(m_runs))
        total += int(run.size());
    if (total > RunLimit) m_runs.clear();
    if (!ids.isEmpty()) m_runs.insert(start, ids);
    // Runs that touch become one, so a neighbour is found from either end.
    for (auto it = m_runs.begin(); it != m_runs.end();) {
        auto next = std::next(it);
        if (next != m_runs.end() && it.key() + it->size() >= next.key()) {
            const int overlap = int(it.key() + it->size() - next.key());
            it->append(next->mid(overlap));
            m_runs.erase(next);
        } else {
            it = next;
        }
    }
}

void Dataset::resetStoredRows()
{
    m_rowIds.clear();
    m_paged = false;
    m_pagedCount = 0;
    m_runs.clear();
    m_dataVersion = -1;
    m_counts.clear();
    m_countsVersion = -1;
}

void Dataset::setPaging(int wholeReadLimit, int pageSize)
{
    m_wholeReadLimit = std::max(0, wholeReadLimit);
    m_pageSize = std::max(1, pageSize);
}

void Dataset::followOtherWriters()
{
    // Runs read at different times must agree on the order: when another connection has
    // committed since the view was counted, the view is read again around our row.
    if (!m_paged || dataVersion() == m_dataVersion) return;
    const qint64 keep = rowId();
    reloadRowIds(keep);
    Q_EMIT rowsChanged();
    if (rowId() != keep) Q_EMIT currentChanged();
}

bool Dataset::inView(qint64 id) const
{
    const QString where = filteredWhere(m_rowIdColumn + QStringLiteral(" = ?2"));
    Query find = m_conn->query(QStringLiteral("SELECT 1 FROM %1%2").arg(quotedTable(), where));
    if (!find.ok()) throwStore(QStringLiteral("Не удалось прочитать записи"));
    bindFilter(find);
    find.bindInt64(2, id);
    const bool found = find.next();
    if (find.failed()) throwStore(QStringLiteral("Не удалось прочитать записи"));
    return found;
}

void Dataset::primeAround(int index, const OrderKey& key, bool shown)
{
    // The rows around a row just positioned are read through the index from it, so
    // showing it costs no walk over the rows before it.
    auto next = m_runs.upperBound(index);
    int gapStart = 0;
    if (next != m_runs.cbegin()) {
        const auto previous = std::prev(next);
        if (index < previous.key() + previous->size()) return; // already read
        gapStart = previous.key() + int(previous->size());
    }
    const int gapEnd = next == m_runs.cend() ? m_pagedCount : next.key();
    const int before = std::min(m_pageSize / 2, index - gapStart);
    const int after = std::min(m_pageSize / 2, gapEnd - index - (shown ? 1 : 0));
    QVector<qint64> earlier = idsBeside(key, false, before);
    const QVector<qint64> later = idsBeside(key, true, after);
    if (earlier.size() != before || later.size() != after || (!shown && later.isEmpty()))
        return; // another program's change: by offset later
    std::reverse(earlier.begin(), earlier.end());
    if (shown) earlier.append(key.rowId);
    earlier.append(later);
    addRun(index - before, earlier);
}

void Dataset::loadAround(int index) const
{
    auto next = m_runs.upperBound(index);
    const QVector<qint64>* previousRun = nullptr;
    int gapStart = 0;
    if (next != m_runs.cbegin()) {
        const auto previous = std::prev(next);
        previousRun = &previous.value();
        gapStart = previous.key() + int(previous->size());
    }
    const int gapEnd = next == m_runs.cend() ? m_pagedCount : next.key();

    QVector<qint64> ids;
    int start = index;
    int wanted = 0;
    // Next to a run, the ids follow from its edge row through the index.
    if (previousRun && !previousRun->isEmpty() && gapStart == index) {
        wanted = std::min(m_pageSize, gapEnd - index);
        if (const auto key = orderKeyOf(previousRun->last())) ids = idsBeside(*key, true, wanted);
    } else if (next != m_runs.cend() && !next->isEmpty() && gapEnd == index + 1) {
        wanted = std::min(m_pageSize, index + 1 - gapStart);
        if (const auto key = orderKeyOf(next->first())) {
            ids = idsBeside(*key, false, wanted);
            std::reverse(ids.begin(), ids.end());
        }
        start = index + 1 - int(ids.size());
    }
    if (wanted == 0 || ids.size() != wanted) {
        // Far from every run: a page by its offset, counted from the nearer end.
        start = std::max(gapStart, index - index % m_pageSize);
        const int end = std::min(gapEnd, start + m_pageSize);
        wanted = end - start;
        const bool fromStart = start <= m_pagedCount / 2;
        const int offset = fromStart ? start : m_pagedCount - end;
        Query select =
            m_conn->query(QStringLiteral("SELECT %1 FROM %2%3%4 LIMIT ?2 OFFSET ?3")
                              .arg(m_rowIdColumn, quotedTable(), whereClause(), orderClause(!fromStart)));
        if (!select.ok()) throwStore(QStringLiteral("Не удалось прочитать записи"));
        bindFilter(select);
        select.bindInt64(2, wanted);
        select.bindInt64(3, offset);
        ids.clear();
        while (select.next())
            ids.append(select.int64(0));
        if (select.failed()) throwStore(QStringLiteral("Не удалось прочитать записи"));
        if (!fromStart) {
            std::reverse(ids.begin(), ids.end());
            // Fewer rows than counted (another program deleted some): they are the last.
            start = end - int(ids.size());
        }
    }
    addRun(start, ids);
}
} // namespace plat
