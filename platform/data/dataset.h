#pragma once

#include <QHash>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>
#include <vector>

namespace plat {

class Connection;
class Query;

// A record cursor over one table of a store (an SQLite file, or a PostgreSQL server), in place of the desktop
// table components the programs were written against. Every window that shares a data source shares one
// Dataset, so they all see one current row.
//
// Rules the programs rely on:
// - Field names are matched without regard to letter case ("KK", "kk", "Kk").
// - A blank field is a null value: SQL NULL and the empty text both read as a null
//   QVariant, and writing an empty text or a null stores NULL.
// - Reading a blank field, or a text that is no number, as a number or text throws
//   plat::Error with a message naming the field (and the table).
// - locate() moves only on success.
// - Leaving a row that is being edited or inserted (move, locate, refresh, close) posts
//   it first. Each post is one SQLite transaction: all or nothing.
// - Rows are in the order of the chosen sort fields (or of their sort key columns, see
//   setSortKey), then rowid; without sort fields the table's own order (rowid).
// - Row ids are read at open (and at refresh, sort and filter), so rows other programs
//   store meanwhile appear at the next refresh. A table (or filtered view) of more than
//   wholeReadLimit() rows is read a page of ids at a time as rows are reached instead,
//   counted and positioned in SQL, so a million rows open, sort and filter at once.
class Dataset : public QObject
{
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };
    Q_ENUM(State)

    explicit Dataset(QObject* parent = nullptr);
    ~Dataset() override;

    // Where the table lives, set while closed: an SQLite file, or a PostgreSQL server by
    // its libpq connection string (which never holds a password: libpq's password file or
    // environment gives it). Setting one clears the other.
    void setDatabaseFile(const QString& path);
    QString databaseFile() const { return m_file; }
    void setServer(const QString& connectionString);
    QString server() const { return m_server; }
    // Where the table lives, for messages: the file's full path or the server and database.
    QString location() const;
    void setTableName(const QString& table);
    QString tableName() const { return m_table; }

    // Opens the table; the current row is then the first row. Throws plat::Error naming
    // the file when it is missing, locked, not an SQLite database or lacks the table, and
    // the server when it is down, refuses the login or lacks the table.
    void open();
    // Posts a pending edit, then closes; closing a closed dataset does nothing.
    void close();
    bool isOpen() const { return m_state != State::Inactive; }
    State state() const { return m_state; }

    QStringList fieldNames() const; // in the table's column order, as the table spells them
    bool hasField(const QString& name) const;

    // Navigation. recNo() is 0-based, -1 when there are no rows.
    int recordCount() const;
    int recNo() const { return m_index; }
    bool isEmpty() const { return recordCount() == 0; }
    bool bof() const { return m_bof; }
    bool eof() const { return m_eof; }
    void first();
    void prior();
    void next();
    void last();
    void moveTo(int index);

    // Makes current the first row (in the dataset's order) whose field equals value
    // exactly: numbers compare as numbers, texts exactly and case-sensitively, a null
    // matches only a blank field. Returns false and stays put when no row matches.
    bool locate(const QString& field, const QVariant& value);

    enum class LocateOption { CaseInsensitive = 0x1 };
    Q_DECLARE_FLAGS(LocateOptions, LocateOption)
    // As locate(field, value); with CaseInsensitive a text matches whatever the letter
    // case of either, Cyrillic as well as Latin (the whole value still has to match).
    bool locate(const QString& field, const QVariant& value, LocateOptions options);
    // Whether any row of the table holds the value, including rows the filter hides.
    bool containsValue(const QString& field, const QVariant& value, LocateOptions options = {}) const;
    // Makes current the row with this row key (as rowId() gave it); false and no move
    // when it is gone or outside the filter.
    bool moveToRowId(qint64 id);

    // The current row's value (the pending value while editing); null when blank, and
    // every field of an empty table reads blank. Throws when the dataset is closed
    // ("таблица не открыта") or has no such field.
    QVariant value(const QString& field) const;
    // Typed reads that throw the conversion error for a blank or non-numeric field.
    qint64 asInteger(const QString& field) const; // fractions round half to even
    double asFloat(const QString& field) const;
    QString asString(const QString& field) const; // numbers as general-format text
    bool isNull(const QString& field) const { return value(field).isNull(); }

    // Reads any row without moving the cursor (for grids).
    QVariant valueAt(int index, const QString& field) const;

    // Writing. setValue() puts a browsing row into edit state first (auto-edit).
    void setValue(const QString& field, const QVariant& value);
    void edit();
    void insert(); // a new empty row before the current one
    void append(); // a new empty row at the end
    void post();   // throws plat::Error when the store refuses; the row stays in edit state
    void cancel();
    void remove(); // deletes the current row; the next row (or the last) becomes current
    // Posts a pending edit and reads the table again, keeping the current row when it
    // still exists.
    void refresh();
    // Refreshes a browsing dataset when another connection has stored a change to the table
    // since the rows were read (a journal following the PCs of a class); true when it did.
    // A row being edited is left alone.
    bool refreshIfChanged();

    // Sort by fields (comma-separated, "Name" or "Name DESC"); empty restores table order.
    void setSort(const QString& fields);
    QString sort() const { return m_sort; }
    // Sorting by field orders by keyColumn instead, a column the file keeps of it (such as
    // a case-folded copy kept by a trigger); empty keyColumn sorts by the field again. The
    // dataset never writes keyColumn: a change to field counts as a change of order. Opening
    // or sorting throws when the table has no keyColumn.
    void setSortKey(const QString& field, const QString& keyColumn);
    // A caseless search in field (locate and containsValue with CaseInsensitive) may look
    // only among the rows whose keyColumn holds caselessKey(text): a column the file keeps
    // of field (by a trigger, say), equal for every spelling of a value in other letter
    // cases. caselessKey gives an empty text when it cannot vouch for the text's key; that
    // search, and every search while keyColumn is empty, reads the field's own index by the
    // spellings of the text's first letters instead. Rows found are compared with the text
    // either way.
    void setCaselessKey(const QString& field, const QString& keyColumn,
                        std::function<QString(const QString&)> caselessKey);
    // A filter of the form field = value; an empty field removes it.
    void setFilter(const QString& field, const QVariant& value);
    void clearFilter() { setFilter({}, {}); }
    // A filter of the form field < value: the rows whose field holds a value (not blank)
    // that the store orders before value, texts by their bytes (ISO dates before a date).
    // It replaces an equality filter, as another setFilter does.
    void setFilterBelow(const QString& field, const QVariant& value);
    bool isFiltered() const { return !m_filterField.isEmpty(); }
    // Whether the filter is setFilterBelow's rather than an equality.
    bool filtersBelow() const { return isFiltered() && m_filterBelow; }
    QString filterField() const { return m_filterField; }
    QVariant filterValue() const { return m_filterValue; }

    // True while a row is being edited or inserted and a field has been set since.
    bool isModified() const;
    // When on, leaving a row that was inserted but never given a value (moving, locating,
    // sorting, appending again, closing) drops it instead of storing an empty row, as the
    // desktop tables did. Off by default: every pending row is posted.
    void setDiscardUntouchedInserts(bool on) { m_discardUntouchedInserts = on; }
    bool discardsUntouchedInserts() const { return m_discardUntouchedInserts; }

    // A field another connection changed while this one was editing the row.
    struct Conflict
    {
        QString field;
        QVariant read;   // when the edit began
        QVariant theirs; // stored now
        QVariant mine;   // about to be written
    };
    // Asked by post() when a field being written was changed in the file since the row
    // was read: true writes ours over theirs, false drops our edit and shows the stored
    // row. Without a handler the later store wins, as the store alone would have it.
    void setConflictHandler(std::function<bool(const QVector<Conflict>&)> handler)
    {
        m_conflictHandler = std::move(handler);
    }
    // Off (the default), a field changed in the file to the very value being written is no
    // conflict: two people made the same change. On, it is one too: for values computed
    // from the row as read (a sum), where it means one of the two changes would be lost.
    void setStrictConflicts(bool on) { m_strictConflicts = on; }
    // Asked when leaving a row (a move, sort, filter, search, refresh, a new row) finds
    // the pending row cannot be stored, with the reason: true drops the unsaved change so
    // the command goes on, false keeps it and the command stops with the error. Without a
    // handler every such command fails until the row is stored or cancelled.
    void setRefusedStoreHandler(std::function<bool(const QString& reason)> handler)
    {
        m_refusedStoreHandler = std::move(handler);
    }

    // A lookup field: not a column of the table but, for each row, the result field of the
    // lookup dataset's row whose key field equals this row's key field (blank when none
    // does), cut to size characters when size > 0. It reads like a text field (value,
    // valueAt, hasField); setting it to a result writes that row's key into the key field.
    struct LookupField
    {
        QString name;
        QString keyField;
        Dataset* lookupDataset = nullptr;
        QString lookupKeyField;
        QString lookupResultField;
        int size = 0;
    };
    void addLookupField(const LookupField& field);
    // The definition of a lookup field; nullptr for a table column or an unknown name.
    const LookupField* lookupField(const QString& name) const;
    // The form in which keys compare: whole numbers (and texts holding one) as decimal
    // digits, other values as text; empty for a blank key.
    static QString keyText(const QVariant& key);

    // Tables of up to wholeReadLimit rows have every row id read at once; larger ones are
    // read pageSize ids at a time. Set before open (tests use small values).
    void setPaging(int wholeReadLimit, int pageSize);
    int wholeReadLimit() const { return m_wholeReadLimit; }
    bool isPaged() const { return m_paged; }

    // The connection, for the stores' own schema code and tests; nullptr while closed.
    Connection* connection() const { return m_conn.get(); }

    // The column type as the table declares it ("INTEGER", "REAL", "TEXT", ...), so an
    // editor can turn typed text into a number for a numeric column. Throws for an
    // unknown field.
    QString declaredType(const QString& field) const;
    // True when the declared type is a number type (INTEGER, REAL, NUMERIC, DECIMAL...).
    bool isNumericField(const QString& field) const;
    // The row key of the current row (SQLite's rowid, the server table's row key column);
    // -1 while inserting or when there is no row.
    qint64 rowId() const;

Q_SIGNALS:
    void currentChanged(); // the current row moved, or was read again
    void valuesChanged();  // the current row's values changed (setValue, cancel)
    void stateChanged(State state);
    void rowsChanged(); // rows were added, removed, re-sorted or filtered

private:
    struct Column
    {
        QString name;
        QString declaredType;
    };
    // Defined in dataset_p.h.
    struct Lookup;
    struct OrderKey;
    struct OrderPart;
    struct RowWrite;
    class Transaction;

    // The connection (datasetconnection.cpp).
    QString describeTable() const;
    QString quotedTable() const;
    [[noreturn]] void throwStore(const QString& what) const;
    [[noreturn]] void throwStore(const QString& what, const QString& reason) const;
    void openConnection();
    void releaseConnection();
    qint64 dataVersion() const;

    // Fields and values (dataset.cpp).
    void requireOpen() const;
    int columnIndex(const QString& field) const; // throws for an unknown field
    QVector<QVariant> fetchRow(qint64 rowId) const;
    // Reads the row at index, and the known rows after it, into the row cache.
    void fetchRowsFrom(int index) const;
    const QVector<QVariant>& currentValues() const;

    // The cursor and editing (datasetcursor.cpp).
    qint64 rowIdAt(int index) const;      // -1 for the row being inserted
    qint64 knownRowIdAt(int index) const; // as rowIdAt, -1 too when not read yet
    void setCurrent(int index);
    void finishMove(int index, bool bof, bool eof);
    void leaveRow(); // posts a pending edit or insert before a move
    void setState(State state);
    void dropCaches();
    // post() in its steps: the statement, storing it, and finding the row's place again.
    RowWrite rowWrite() const;
    // Gives the row to keep current; false when a conflict stopped the write and the
    // handler settled the edit instead.
    bool storeInTransaction(const RowWrite& write, qint64* keep);
    void settleConflicts(const QVector<Conflict>& conflicts);
    void repositionAfterPost(const RowWrite& write, qint64 keep);
    // Conflicts of the pending edit with the row as stored now; the caller holds a write
    // transaction.
    QVector<Conflict> conflictsWithStored() const;

    // Order and filter, and where a row stands in the order (datasetorder.cpp).
    void parseSortAndFilter(); // throws for an unknown field or a malformed order
    // reversed: from the last row to the first.
    QString orderClause(bool reversed = false) const;
    // The filter as SQL; its value is parameter ?1.
    QString whereClause() const;
    // The filter's condition; *binds says whether it takes its value as ?1.
    QString filterCondition(bool* binds) const;
    void applyFilter(const QString& field, const QVariant& value, bool below);
    // The filter's WHERE clause with condition added to it.
    QString filteredWhere(const QString& condition) const;
    // Binds the filter's value to ?1 when it has one.
    void bindFilter(Query& query) const;
    // The condition that the column holds key exactly, key being ?param (bound only when
    // *binds is true): a blank key matches NULL (and an empty text where a text can be);
    // on a store of strict types a text that is no number never matches a number column.
    QString equalsCondition(int column, const QVariant& key, int param, bool* binds) const;
    std::unique_ptr<OrderKey> orderKeyOf(qint64 id) const;
    QVector<OrderPart> orderParts(const OrderKey& key, bool after) const;
    QVector<qint64> idsBeside(const OrderKey& key, bool after, int limit) const;
    // The count of rows before the row in the view, which holds total rows (the row among
    // them when shown; a row the view does not show is counted where it would stand).
    qint64 countBefore(const OrderKey& key, qint64 total, bool shown = true) const;
    qint64 countParts(const QVector<OrderPart>& parts, const OrderKey& key) const;
    bool mostlyBefore(const OrderKey& key) const; // a sample's guess: the row is in the second half

    // The stored rows in the dataset's order, whether read whole or by pages
    // (datasetrowindex.cpp).
    // Reads the row ids again (or, paged, the count) and finds keepRowId among them;
    // recount false keeps the count of a paged view whose filter did not change.
    void reloadRowIds(qint64 keepRowId, bool recount = true);
    int storedRows() const;
    qint64 storedId(int index) const;
    qint64 knownStoredId(int index) const; // -1 when not read yet
    int indexOfStored(qint64 id);          // -1 when the row is not among them
    void removeStoredAt(int index);
    void insertStoredAt(int index, qint64 id); // paged: a row now at index
    void resetStoredRows();
    void loadAround(int index) const;
    void addRun(int start, const QVector<qint64>& ids) const;
    bool inView(qint64 id) const;
    // Reads the rows around index, the row of key's place: key's own row when shown, else
    // the first after key in the order.
    void primeAround(int index, const OrderKey& key, bool shown = true);
    void followOtherWriters(); // re-reads a paged view another connection has changed
    // The number of rows in the view, counted unless known for the data version.
    qint64 viewCount(qint64 version);
    QString countKey() const;
    // Our own write added (+1), removed (-1) or changed (0) a row.
    void noteOwnWrite(int rowsAdded);

    // Case-insensitive search: candidate rows by the case variants of the text's start
    // (datasetsearch.cpp).
    // The first match in the dataset's order (withinFilter) or any match among all rows;
    // -1 when there is none.
    qint64 caselessMatch(int column, const QString& text, bool withinFilter) const;
    QVector<qint64> caselessMatches(int column, const QString& text, bool withinFilter) const;
    qint64 firstInOrder(const QVector<qint64>& ids) const;

    // Lookup fields (datasetlookup.cpp).
    QVariant lookupValue(const Lookup& lookup, const QVariant& key) const;
    QVariant lookupKeyOf(const LookupField& field, const QVariant& result) const;

    QString m_file;
    QString m_server;
    QString m_table;
    std::unique_ptr<Connection> m_conn;
    QString m_storedTable; // the table's name as the store spells it
    QString m_rowIdColumn; // quoted
    State m_state = State::Inactive;
    QVector<Column> m_columns;
    QHash<QString, int> m_columnByLowerName;
    QVector<qint64> m_rowIds;
    int m_index = -1;
    bool m_bof = true;
    bool m_eof = true;
    QString m_sort;
    QString m_filterField;
    QVariant m_filterValue;
    bool m_filterBelow = false;
    // Current row cache and the pending row while editing or inserting.
    mutable qint64 m_cachedRowId = -1;
    mutable QVector<QVariant> m_cachedValues;
    mutable QVector<QVariant> m_emptyRow;
    QVector<QVariant> m_pending;
    int m_insertIndex = -1;
    QVector<bool> m_modified;                // which pending values differ from the stored row
    int m_indexBeforeInsert = -1;            // where cancel() of an insert returns to
    QVector<QPair<int, bool>> m_sortColumns; // column ordered by (a field's key in its place), descending
    QVector<int> m_sortSources;              // the fields sorted by, whose change moves a row
    QHash<QString, QString> m_sortKeys;      // sort key column by lower-case field
    struct CaselessKey
    {
        QString column;
        std::function<QString(const QString&)> of;
    };
    QHash<QString, CaselessKey> m_caselessKeys; // by lower-case field
    // Rows read for grids, by row key; cleared whole when it grows past a few hundred.
    mutable QHash<qint64, QVector<QVariant>> m_rowCache;
    mutable QString m_fetchSql; // the statements of fetchRow and fetchRowsFrom for the open table
    mutable QString m_batchSql;

    bool m_discardUntouchedInserts = false;
    QVector<QVariant> m_original; // the row as read when its edit began
    std::function<bool(const QVector<Conflict>&)> m_conflictHandler;
    bool m_strictConflicts = false;
    std::function<bool(const QString&)> m_refusedStoreHandler;
    std::vector<std::unique_ptr<Lookup>> m_lookups;
    // Paged reading: the count of the view and the runs of consecutive row ids read so
    // far, by the position of their first row.
    int m_wholeReadLimit = 50000;
    int m_pageSize = 256;
    bool m_paged = false;
    int m_pagedCount = 0;
    mutable QMap<int, QVector<qint64>> m_runs;
    qint64 m_dataVersion = -1;
    // The row counts of the views counted since another connection last wrote (the data
    // version they hold for), by filter ("" for none): clearing a filter, or choosing one
    // again, does not count a million rows again. Our own writes keep the whole table's.
    QHash<QString, qint64> m_counts;
    qint64 m_countsVersion = -1;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(Dataset::LocateOptions)

} // namespace plat
