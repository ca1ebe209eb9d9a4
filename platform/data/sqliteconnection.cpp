/*
 * Runs a store's SQL on an SQLite handle, keeping compiled statements for reuse. A query takes its
 * statement out of the connection's cache, binds and steps it, and gives it back when destroyed,
 * so the cache holds idle statements only and must outlive the queries. Failures come back as
 * false, nullopt or -1, and their wording is read from the handle afterwards. prepareForStores()
 * decides whether begin() tries write-ahead logging, so it belongs before the first transaction.
 */
#include "data/sqliteconnection.h"

#include "data/sqliteerror.h"
#include "data/storeconnection.h"

namespace plat {

namespace {

// More distinct statements than a dataset's commands use; past it the cache starts afresh.
constexpr int CachedStatements = 96;

} // namespace

// Taking removes the statement from the map, so two live queries of the same text cannot step one
// statement.
sqlite3_stmt* StatementCache::take(const QString& sql, int* rc)
{
    if (sqlite3_stmt* ready = m_ready.take(sql)) {
        *rc = SQLITE_OK;
        return ready;
    }
    sqlite3_stmt* stmt = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    *rc = sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &stmt, nullptr);
    return stmt;
}

void StatementCache::giveBack(const QString& sql, sqlite3_stmt* stmt)
{
    if (!stmt) return;
    // Reset ends a read left halfway, which could otherwise hold its lock; it keeps the bound
    // values, so those are cleared separately.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    // A full cache is emptied and this statement starts the new one. With room left, a second copy
    // is finalized: of two equal queries alive together, the first to end leaves its statement
    // here.
    if (m_ready.contains(sql) || m_ready.size() >= CachedStatements) {
        if (m_ready.size() >= CachedStatements) clear();
        if (m_ready.contains(sql)) {
            sqlite3_finalize(stmt);
            return;
        }
    }
    m_ready.insert(sql, stmt);
}

void StatementCache::clear()
{
    for (sqlite3_stmt* stmt : std::as_const(m_ready))
        sqlite3_finalize(stmt);
    m_ready.clear();
}

void bindValue(sqlite3_stmt* stmt, int index, const QVariant& v)
{
    if (v.isNull()) {
        sqlite3_bind_null(stmt, index);
        return;
    }
    // Only qint64, double and byte arrays keep their own type; the rest goes as text, so an int 5
    // is bound as "5".
    switch (v.typeId()) {
    case QMetaType::LongLong:
        sqlite3_bind_int64(stmt, index, v.toLongLong());
        break;
    case QMetaType::Double:
        sqlite3_bind_double(stmt, index, v.toDouble());
        break;
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        sqlite3_bind_blob(stmt, index, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        break;
    }
    default: {
        const QByteArray utf8 = v.toString().toUtf8();
        sqlite3_bind_text(stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        break;
    }
    }
}

QVariant storedColumnValue(sqlite3_stmt* stmt, int column)
{
    // Goes by the type of the stored value, not the column's declared type, since SQLite lets them
    // differ; NULL gives an invalid QVariant.
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, column));
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
        return QString::fromUtf8(text, sqlite3_column_bytes(stmt, column));
    }
    case SQLITE_BLOB: {
        const int bytes = sqlite3_column_bytes(stmt, column);
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, column)), bytes);
    }
    default:
        return {};
    }
}

namespace {

// A statement borrowed from the connection's cache, or prepared for itself when the cache
// has one of the text in use already.
class SqliteQuery : public QueryBackend
{
public:
    SqliteQuery(sqlite3* db, StatementCache& cache, const QString& sql) : m_db(db), m_cache(cache), m_sql(sql)
    {
        m_stmt = cache.take(sql, &m_rc);
    }
    ~SqliteQuery() override { m_cache.giveBack(m_sql, m_stmt); }

    // SQLite reports success with no statement for text that is empty or only a comment, so both
    // are tested.
    bool prepared() const override { return m_rc == SQLITE_OK && m_stmt; }
    void bind(int index, const QVariant& value) override { bindValue(m_stmt, index, value); }
    bool next() override
    {
        // Stepping a finished statement would run it again and repeat a write; m_done prevents
        // that until reset().
        if (!prepared() || m_done) return false;
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW) return true;
        m_done = true;
        if (rc == SQLITE_DONE) {
            // Read at once, because both belong to the connection and a later write on it replaces
            // them.
            m_changes = sqlite3_changes(m_db);
            m_insertedRowId = sqlite3_last_insert_rowid(m_db);
        } else {
            m_failed = true;
        }
        return false;
    }
    bool failed() const override { return !prepared() || m_failed; }
    void reset() override
    {
        if (!m_stmt) return;
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
        m_done = m_failed = false;
    }
    QVariant storedValue(int column) const override { return storedColumnValue(m_stmt, column); }
    int changes() const override { return m_changes; }
    qint64 insertedRowId() const override { return m_insertedRowId; }

private:
    sqlite3* m_db;
    StatementCache& m_cache;
    QString m_sql;
    sqlite3_stmt* m_stmt = nullptr;
    int m_rc = SQLITE_OK;
    bool m_done = false;
    bool m_failed = false;
    int m_changes = 0;
    qint64 m_insertedRowId = -1;
};

} // namespace

SqliteConnection::SqliteConnection(sqlite3* db, const QString& path) : m_db(db), m_path(path)
{
    sqlite3_busy_timeout(m_db, StoreBusyTimeoutMs);
    sqlite3_extended_result_codes(m_db, 1);
    m_statements.setConnection(m_db);
}

SqliteConnection::SqliteConnection(sqlite3* db, const QString& path, Borrowed)
    : m_db(db), m_path(path), m_owned(false)
{
    m_statements.setConnection(m_db);
}

SqliteConnection::~SqliteConnection()
{
    // Comes first, for a borrowed handle too: sqlite3_close() refuses a handle with statements
    // left on it.
    m_statements.clear();
    if (m_owned) closeStoreConnection(m_db);
}

void SqliteConnection::prepareForStores()
{
    m_writeAhead = prepareStoreConnection(m_db, m_path);
}

Query SqliteConnection::query(const QString& sql)
{
    return Query(std::make_unique<SqliteQuery>(m_db, m_statements, sql));
}

bool SqliteConnection::exec(const QString& sql)
{
    return sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

QString SqliteConnection::reason() const
{
    return sqliteReason(m_db);
}

bool SqliteConnection::begin()
{
    // Asked only until the file is in WAL: each ask reads the header, on every store.
    if (m_writeAhead && enterWriteAhead(m_db)) m_writeAhead = false;
    // IMMEDIATE takes the write lock now, so a busy store shows here and not at the first write.
    // The switch above precedes it because a transaction cannot change the journal mode to WAL.
    return sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool SqliteConnection::commit()
{
    return sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
}

void SqliteConnection::rollback()
{
    // The result is ignored: after some errors SQLite has already rolled back by itself, and this
    // then fails with nothing to undo.
    sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

// nullopt means the read failed, an empty string that there is no such table; otherwise the name
// comes as stored, so "Pupils" may find "pupils". NOCASE folds ASCII letters only.
std::optional<QString> SqliteConnection::findTable(const QString& table)
{
    // The first read of the schema is where SQLite notices a file that is no database.
    Query find = query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND "
                                      "name = ?1 COLLATE NOCASE ORDER BY name = ?1 DESC"));
    if (!find.ok()) return std::nullopt;
    find.bind(1, table);
    if (find.next()) return find.value(0).toString();
    if (find.failed()) return std::nullopt;
    return QString();
}

std::optional<QVector<ColumnInfo>> SqliteConnection::columns(const QString& table)
{
    // The table name cannot be a bound parameter here, so it is quoted into the text. An unknown
    // table yields no rows and so an empty list, not nullopt.
    Query info = query(QStringLiteral("PRAGMA table_info(%1)").arg(quoted(table)));
    if (!info.ok()) return std::nullopt;
    QVector<ColumnInfo> columns;
    while (info.next())
        columns.append({info.value(1).toString(), info.value(2).toString()});
    if (info.failed()) return std::nullopt;
    return columns;
}

// The number covers the whole file, hence the unused table name. It changes when another
// connection commits, not on this one's own writes, and compares only with earlier values from
// this connection.
qint64 SqliteConnection::dataVersion(const QString&)
{
    Query version = query(QStringLiteral("PRAGMA data_version"));
    if (!version.ok() || !version.next()) return -1;
    return version.int64(0);
}

} // namespace plat
