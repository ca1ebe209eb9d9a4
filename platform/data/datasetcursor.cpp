// The cursor and editing: moving between rows, and editing, inserting, posting,
// cancelling and removing the current row.

#include "data/dataset_p.h"

#include "app/error.h"

#include <QFileInfo>

#include <algorithm>

namespace plat {

// repositionAfterPost(), cancel() and remove() assign m_state directly and signal later, once the
// index and the row ids fit again.
void Dataset::setState(State state)
{
    if (m_state == state) return;
    m_state = state;
    Q_EMIT stateChanged(state);
}

void Dataset::dropCaches()
{
    m_cachedRowId = -1;
    m_cachedValues.clear();
    m_rowCache.clear();
}

// The unsaved row counts too: 10 stored rows give 11 during an insert.
int Dataset::recordCount() const
{
    if (!isOpen()) return 0;
    return storedRows() + (m_state == State::Insert ? 1 : 0);
}

// The unsaved row sits at m_insertIndex and pushes later rows down by one. With m_insertIndex 2,
// row 1 is stored row 1, row 2 has no id and gives -1, and row 3 is stored row 2.
qint64 Dataset::rowIdAt(int index) const
{
    if (m_state == State::Insert) {
        if (index == m_insertIndex) return -1;
        if (index > m_insertIndex) --index;
    }
    return storedId(index);
}

qint64 Dataset::knownRowIdAt(int index) const
{
    if (m_state == State::Insert) {
        if (index == m_insertIndex) return -1;
        if (index > m_insertIndex) --index;
    }
    return knownStoredId(index);
}

qint64 Dataset::rowId() const
{
    if (!isOpen() || m_index < 0 || m_state == State::Insert) return -1;
    return rowIdAt(m_index);
}

// Settles a pending edit or insert before the cursor moves, the ids are read again or the table
// closes. If the post is refused and no handler accepts losing the row, the exception stops the
// caller before it changes anything.
void Dataset::leaveRow()
{
    if (m_state == State::Insert && m_discardUntouchedInserts && !isModified()) {
        cancel();
        return;
    }
    if (m_state != State::Edit && m_state != State::Insert) return;
    try {
        post();
    } catch (const Error& e) {
        // Without a way out, every later command would try the same store again and fail.
        if (!m_refusedStoreHandler || !m_refusedStoreHandler(e.message())) throw;
        dropCaches();
        cancel();
    }
}

void Dataset::setCurrent(int index)
{
    const int count = recordCount();
    const int target = count == 0 ? -1 : std::clamp(index, 0, count - 1);
    if (target == m_index) return;
    m_index = target;
    Q_EMIT currentChanged();
}

void Dataset::finishMove(int index, bool bof, bool eof)
{
    // The flags are set before the signal so a handler sees where the cursor stands.
    const int count = recordCount();
    const int target = count == 0 ? -1 : std::clamp(index, 0, count - 1);
    m_bof = bof || count == 0;
    m_eof = eof || count == 0;
    // setCurrent() stays silent when the index is unchanged, so next() on the last row turns eof
    // on without a currentChanged.
    setCurrent(target);
}

void Dataset::first()
{
    requireOpen();
    leaveRow();
    finishMove(0, true, false);
}

void Dataset::last()
{
    requireOpen();
    leaveRow();
    // Counted after leaveRow(), since a post or a cancelled insert can change the number of rows.
    finishMove(recordCount() - 1, false, true);
}

// A loop until eof visits the last row too: with 3 rows, two calls from row 0 reach row 2, and the
// third stays there and sets eof.
void Dataset::next()
{
    requireOpen();
    leaveRow();
    if (m_index < recordCount() - 1)
        finishMove(m_index + 1, false, false);
    else
        finishMove(m_index, false, true);
}

void Dataset::prior()
{
    requireOpen();
    leaveRow();
    if (m_index > 0)
        finishMove(m_index - 1, false, false);
    else
        finishMove(m_index, true, false);
}

void Dataset::moveTo(int index)
{
    requireOpen();
    leaveRow();
    finishMove(index, false, false);
}

// On a miss the ids are read again and searched once more. False means the row is not in the view;
// a pending row has been settled all the same.
bool Dataset::moveToRowId(qint64 id)
{
    requireOpen();
    leaveRow();
    followOtherWriters();
    int at = indexOfStored(id);
    if (at < 0) {
        // Another program may have added it since the ids were read.
        reloadRowIds(rowId());
        Q_EMIT rowsChanged();
        at = indexOfStored(id);
        if (at < 0) return false;
    }
    finishMove(at, false, false);
    return true;
}

void Dataset::edit()
{
    requireOpen();
    if (m_state != State::Browse) return;
    // Editing a table without rows starts a new one, as the desktop table components did.
    if (storedRows() == 0) {
        append();
        return;
    }
    // The row is kept twice: setValue() changes m_pending, while m_original holds what was read,
    // for conflictsWithStored() to compare with the store.
    m_pending = currentValues();
    m_original = m_pending;
    m_modified = QVector<bool>(m_columns.size(), false);
    setState(State::Edit);
}

void Dataset::setValue(const QString& field, const QVariant& value)
{
    requireOpen();
    if (!m_columnByLowerName.contains(field.toLower())) {
        if (const LookupField* lookup = lookupField(field)) {
            setValue(lookup->keyField, lookupKeyOf(*lookup, value));
            return;
        }
    }
    const int column = columnIndex(field);
    // The column is resolved first, so if columnIndex() throws, no edit is begun. On a table
    // without rows edit() appends, and the value goes into the new row.
    if (m_state == State::Browse) edit();
    m_pending[column] = normalised(value);
    m_modified[column] = true;
    Q_EMIT valuesChanged();
}

void Dataset::insert()
{
    requireOpen();
    leaveRow();
    m_indexBeforeInsert = m_index;
    // The new row takes the current row's place and pushes it down; in an empty table m_index is
    // -1 and the row goes to 0.
    m_insertIndex = std::max(m_index, 0);
    m_pending = QVector<QVariant>(m_columns.size());
    m_modified = QVector<bool>(m_columns.size(), false);
    m_index = m_insertIndex;
    m_bof = m_eof = false;
    setState(State::Insert);
    Q_EMIT rowsChanged();
    Q_EMIT currentChanged();
}

void Dataset::append()
{
    requireOpen();
    leaveRow();
    m_indexBeforeInsert = m_index;
    m_insertIndex = storedRows();
    m_pending = QVector<QVariant>(m_columns.size());
    m_modified = QVector<bool>(m_columns.size(), false);
    m_index = m_insertIndex;
    m_bof = false;
    m_eof = true;
    setState(State::Insert);
    Q_EMIT rowsChanged();
    Q_EMIT currentChanged();
}

void Dataset::post()
{
    requireOpen();
    if (m_state == State::Browse) return;
    const RowWrite write = rowWrite();
    if (write.sql.isEmpty()) {
        // An edit that set no field ends without a write.
        m_pending.clear();
        m_modified.clear();
        setState(State::Browse);
        return;
    }
    qint64 keep = -1;
    // False means settleConflicts() has already finished the row, by cancelling it or by a nested
    // post(), so nothing is left to reposition.
    if (!storeInTransaction(write, &keep)) return;
    repositionAfterPost(write, keep);
}

// Turns the pending fields into one statement whose numbered parameters follow the order of
// write.values. An edit of two fields gives SET a = ?1, b = ?2 WHERE rowid = ?3; an edit that set
// none leaves sql empty, which post() takes as nothing to write.
Dataset::RowWrite Dataset::rowWrite() const
{
    RowWrite write;
    write.inserting = m_state == State::Insert;
    QStringList names;
    const int filterColumn = m_filterField.isEmpty() ? -1 : columnIndex(m_filterField);
    for (int i = 0; i < m_columns.size(); ++i) {
        // An insert writes only the fields given, so the table's defaults and its
        // AUTOINCREMENT key fill the rest.
        const bool given = write.inserting ? !m_pending[i].isNull() || m_modified[i] : m_modified[i];
        if (!given) continue;
        names << quoted(m_columns[i].name);
        write.values << m_pending[i];
        // A changed sort or filter field can shift the row or take it out of the view, so the post
        // must place it again.
        write.movesRow = write.movesRow || i == filterColumn || m_sortSources.contains(i);
    }

    if (write.inserting) {
        QStringList params;
        for (int i = 0; i < names.size(); ++i)
            params << QStringLiteral("?%1").arg(i + 1);
        write.sql = names.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quotedTable())
                                    : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                          .arg(quotedTable(), names.join(QLatin1String(", ")),
                                               params.join(QLatin1String(", ")));
    } else if (!names.isEmpty()) {
        QStringList sets;
        for (int i = 0; i < names.size(); ++i)
            sets << QStringLiteral("%1 = ?%2").arg(names[i]).arg(i + 1);
        write.sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?%4")
                        .arg(quotedTable(), sets.join(QLatin1String(", ")), m_rowIdColumn)
                        .arg(names.size() + 1);
    }
    return write;
}

// Runs the conflict check and the write in one transaction. True means committed, with keep set to
// the row's id; false means conflicts were found and settled elsewhere, with keep untouched.
bool Dataset::storeInTransaction(const RowWrite& write, qint64* keep)
{
    Transaction transaction(*this, QStringLiteral("Не удалось сохранить запись"));
    if (!write.inserting && m_conflictHandler) {
        const QVector<Conflict> conflicts = conflictsWithStored();
        if (!conflicts.isEmpty()) {
            // Nobody is asked while the file is held for writing.
            transaction.rollback();
            // Called after the rollback because keeping the person's values leads to a nested
            // post(), which begins a transaction of its own.
            settleConflicts(conflicts);
            return false;
        }
    }
    const qint64 rowId = write.inserting ? -1 : rowIdAt(m_index);
    const Transaction::Written written =
        transaction.writeAndCommit(write.inserting ? Transaction::Write::Insert : Transaction::Write::Update,
                                   rowId, write.sql, [&](Query& query) {
                                       for (int i = 0; i < write.values.size(); ++i)
                                           query.bind(i + 1, write.values[i]);
                                       if (!write.inserting)
                                           query.bindInt64(int(write.values.size()) + 1, rowId);
                                   });
    noteOwnWrite(write.inserting ? 1 : 0);
    // An UPDATE that matches no row still succeeds in SQL, so the count is what shows that the row
    // is gone. The throw leaves the state at Edit with the typed values in place.
    if (!write.inserting && written.changes == 0)
        throw Error(
            QStringLiteral("Не удалось сохранить запись таблицы %1 (%2): запись удалена другой программой.")
                .arg(describeTable(), location()));
    *keep = write.inserting ? written.lastInsertRowId : rowIdAt(m_index);
    return true;
}

// The handler answers whether the person's values win. Say 5 was read, 7 typed and 6 is stored
// now: on yes m_original becomes 6, so the repeated post() finds no conflict and writes 7. On no
// the edit is dropped.
void Dataset::settleConflicts(const QVector<Conflict>& conflicts)
{
    if (!m_conflictHandler(conflicts)) {
        dropCaches();
        cancel();
        return;
    }
    // Theirs is now what was read: another change in the meantime is asked about again.
    for (const Conflict& c : conflicts)
        m_original[columnIndex(c.field)] = c.theirs;
    post();
}

void Dataset::repositionAfterPost(const RowWrite& write, qint64 keep)
{
    const bool inserting = write.inserting;
    const int insertIndex = m_insertIndex;
    m_pending.clear();
    m_modified.clear();
    m_state = State::Browse; // signalled below, once the row ids are right again
    dropCaches();
    // The shortcut needs the store's version to match the one noted for the ids; otherwise
    // positions may be stale, and the branches below read the ids again.
    if (m_paged && (inserting || write.movesRow) && dataVersion() == m_dataVersion) {
        // A large view is not read again: the row leaves its place and takes its new one,
        // found by counting, and the rows between shift by one.
        const int fallback = inserting ? insertIndex : m_index;
        if (!inserting) removeStoredAt(m_index);
        std::unique_ptr<OrderKey> key;
        if (inView(keep)) key = orderKeyOf(keep);
        if (key) {
            // The number of rows sorting before the new one is its index, counted from 0: 4 rows
            // before it put it at 4. A row outside the view has no key and is not put back.
            const qint64 before = countBefore(*key, qint64(m_pagedCount) + 1);
            insertStoredAt(int(before), keep);
            m_index = int(before);
        } else {
            m_index = m_pagedCount == 0 ? -1 : std::clamp(fallback, 0, m_pagedCount - 1);
            if (m_pagedCount == 0) m_bof = m_eof = true;
        }
    } else if (inserting) {
        m_index = insertIndex; // nearest place should the filter leave the new row out
        if (!m_paged && m_sortColumns.isEmpty() && m_filterField.isEmpty() &&
            (m_rowIds.isEmpty() || keep > m_rowIds.last())) {
            // Table order is rowid order, and a new rowid is normally the largest: no need
            // to read a million ids again.
            m_rowIds.append(keep);
            m_index = int(m_rowIds.size()) - 1;
        } else {
            reloadRowIds(keep);
        }
    } else if (write.movesRow) {
        reloadRowIds(keep);
    }
    // Signalled by hand, since m_state already changed above and setState() would see no
    // difference.
    Q_EMIT stateChanged(m_state);
    if (inserting || write.movesRow) Q_EMIT rowsChanged();
    Q_EMIT currentChanged();
}

QVector<Dataset::Conflict> Dataset::conflictsWithStored() const
{
    QVector<Conflict> conflicts;
    const qint64 id = rowIdAt(m_index);
    QStringList names;
    for (const Column& c : m_columns)
        names << quoted(c.name);
    // Locked until the write's commit where the store locks rows: nobody changes it between
    // this look and the write.
    Query read = m_conn->query(
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?1%4")
            .arg(names.join(QLatin1String(", ")), quotedTable(), m_rowIdColumn, m_conn->lockRow()));
    if (!read.ok()) throwStore(QStringLiteral("Не удалось прочитать запись"));
    read.bindInt64(1, id);
    if (!read.next()) {
        if (read.failed()) throwStore(QStringLiteral("Не удалось прочитать запись"));
        return conflicts; // deleted: post() says so
    }
    // Compared in the form they are stored in, so a date set as a date equals its text.
    const auto same = [](const QVariant& a, const QVariant& b) {
        const QVariant x = normalised(a), y = normalised(b);
        if (x.isNull() || y.isNull()) return x.isNull() && y.isNull();
        return x.toString() == y.toString();
    };
    for (int i = 0; i < m_columns.size(); ++i) {
        // Fields the person left alone are not written, so a change to them elsewhere is no
        // conflict.
        if (!m_modified.value(i) || i >= m_original.size()) continue;
        const QVariant stored = read.value(i);
        // With 5 read and 7 typed, a stored 6 is a conflict, while a stored 7 is one only under
        // m_strictConflicts.
        if (!same(stored, m_original[i]) && (m_strictConflicts || !same(stored, m_pending[i])))
            conflicts.append({m_columns[i].name, m_original[i], stored, m_pending[i]});
    }
    return conflicts;
}

void Dataset::cancel()
{
    requireOpen();
    if (m_state == State::Browse) return;
    const bool inserting = m_state == State::Insert;
    m_pending.clear();
    m_modified.clear();
    m_state = State::Browse;
    if (inserting) {
        const int rows = storedRows();
        m_index = rows == 0 ? -1 : std::clamp(m_indexBeforeInsert, 0, rows - 1);
        if (rows == 0) m_bof = m_eof = true;
    }
    Q_EMIT stateChanged(m_state);
    if (inserting) Q_EMIT rowsChanged();
    Q_EMIT valuesChanged();
    Q_EMIT currentChanged();
}

// The store is written before anything in memory changes, so a refused delete leaves the row and
// its pending edit as they were. A row still being inserted is just cancelled.
void Dataset::remove()
{
    requireOpen();
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    if (m_index < 0) throw Error(QStringLiteral("Таблица %1 пуста: удалять нечего.").arg(describeTable()));
    const qint64 id = storedId(m_index);
    {
        Transaction transaction(*this, QStringLiteral("Не удалось удалить запись"));
        const Transaction::Written written = transaction.writeAndCommit(
            Transaction::Write::Delete, id,
            QStringLiteral("DELETE FROM %1 WHERE %2 = ?1").arg(quotedTable(), m_rowIdColumn),
            [id](Query& query) { query.bindInt64(1, id); });
        // Zero when another program had already deleted the row; it leaves the view below either
        // way.
        noteOwnWrite(-written.changes);
    }

    // A row being edited is dropped with its pending values.
    const bool wasEditing = m_state == State::Edit;
    m_pending.clear();
    m_modified.clear();
    m_state = State::Browse;
    dropCaches();
    removeStoredAt(m_index);
    if (storedRows() == 0) {
        m_index = -1;
        m_bof = m_eof = true;
    } else {
        // The cursor keeps its index and so lands on the following row; removing the last of 5
        // rows moves it from 4 to 3.
        m_index = std::min(m_index, storedRows() - 1);
        m_bof = m_eof = false;
    }
    if (wasEditing) Q_EMIT stateChanged(m_state);
    Q_EMIT rowsChanged();
    Q_EMIT currentChanged();
}

void Dataset::refresh()
{
    requireOpen();
    leaveRow();
    dropCaches();
    reloadRowIds(rowId());
    Q_EMIT rowsChanged();
    Q_EMIT currentChanged();
}

bool Dataset::refreshIfChanged()
{
    requireOpen();
    // Not tried during an edit or insert: refresh() would post the half-typed row.
    if (m_state != State::Browse) return false;
    const qint64 version = dataVersion();
    // A negative version tells nothing about changes, so the rows are then read again.
    if (version >= 0 && version == m_dataVersion) return false;
    refresh();
    return true;
}

bool Dataset::isModified() const
{
    if (m_state != State::Edit && m_state != State::Insert) return false;
    return std::any_of(m_modified.cbegin(), m_modified.cend(), [](bool changed) { return changed; });
}

} // namespace plat
