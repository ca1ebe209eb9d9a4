#pragma once

// A connection to a store, whichever engine keeps it: an SQLite file beside the course
// or a PostgreSQL server a class of PCs shares. The dataset and the programs' stores speak
// to either through this, in one SQL: parameters are ?1, ?2, ... (each store turns them
// into its own marks), identifiers are quoted as quoted() spells them, and a table's row
// key is the column rowIdColumn() names.

#include <QString>
#include <QVariant>
#include <QVector>

#include <memory>
#include <optional>

struct sqlite3;

namespace plat {

// What one engine does with one statement.
class QueryBackend
{
public:
    virtual ~QueryBackend() = default;
    virtual bool prepared() const = 0;
    virtual void bind(int index, const QVariant& value) = 0;
    virtual bool next() = 0;
    virtual bool failed() const = 0;
    virtual void reset() = 0;
    virtual QVariant storedValue(int column) const = 0;
    virtual int changes() const = 0;
    virtual qint64 insertedRowId() const = 0;
};

// One statement for the length of a scope. Values are bound by the number of their mark,
// from 1; the statement runs at the first next(). After a run, reset() makes it ready to
// run again with new values.
class Query
{
public:
    Query() = default;
    explicit Query(std::unique_ptr<QueryBackend> backend) : m_backend(std::move(backend)) {}
    Query(Query&&) noexcept = default;
    Query& operator=(Query&&) noexcept = default;
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    // False when the store refused the statement itself (a wrong table or field name); its
    // reason is the connection's reason().
    bool ok() const { return m_backend && m_backend->prepared(); }
    // Binds the value as it is (callers pass normalised() values): a null QVariant binds
    // NULL, an empty text the empty text.
    void bind(int index, const QVariant& value) { m_backend->bind(index, value); }
    void bindInt64(int index, qint64 value) { m_backend->bind(index, QVariant(value)); }
    // Runs the statement at the first call; true while it gives a row. false at the end and
    // when the run failed: failed() tells them apart.
    bool next() { return m_backend->next(); }
    bool failed() const { return !m_backend || m_backend->failed(); }
    void reset() { m_backend->reset(); }

    // The current row's column, as the dataset reads fields: a blank (NULL or the empty
    // text) is a null QVariant; whole numbers are qint64, other numbers double, texts
    // QString, binary data QByteArray.
    QVariant value(int column) const;
    // The same, but the empty text stays an empty QString: the value as it orders and
    // compares in the store.
    QVariant storedValue(int column) const { return m_backend->storedValue(column); }
    qint64 int64(int column) const { return storedValue(column).toLongLong(); }
    bool isText(int column) const { return storedValue(column).typeId() == QMetaType::QString; }

    // After a write: the rows it changed, and the row key of the row an INSERT added (on
    // PostgreSQL the INSERT has to end with the connection's returningRowId()).
    int changes() const { return m_backend->changes(); }
    qint64 insertedRowId() const { return m_backend->insertedRowId(); }

private:
    std::unique_ptr<QueryBackend> m_backend;
};

// A column of a stored table: its name as the table spells it and its type as declared
// (on PostgreSQL named as SQLite would: INTEGER, REAL, TEXT, BLOB).
struct ColumnInfo
{
    QString name;
    QString declaredType;
};

class Connection
{
public:
    enum class Kind { SQLite, PostgreSQL };
    virtual ~Connection() = default;

    virtual Kind kind() const = 0;
    // Where the store is, for messages: the SQLite file's full path, or the server as
    // "сервер host:port, база name".
    virtual QString location() const = 0;

    // A statement, kept prepared for the next query of the same text where the store can.
    virtual Query query(const QString& sql) = 0;
    // Runs statements without parameters or rows (several, separated by ';'); false on the
    // first refusal, with reason() set.
    virtual bool exec(const QString& sql) = 0;
    // Why the last refused call was refused, in words a person at the window understands:
    // Russian for what people can act on, the engine's own message in brackets.
    virtual QString reason() const = 0;

    // A write transaction. SQLite takes the file's write lock at once, so a store held by
    // another program fails here, before any change.
    virtual bool begin() = 0;
    virtual bool commit() = 0;
    virtual void rollback() = 0;

    // The table's name as the store spells it, found whatever its letter case; empty when
    // there is no such table, nullopt when the store cannot be read (reason() says why).
    virtual std::optional<QString> findTable(const QString& table) = 0;
    // The table's columns in their order, without the row key a PostgreSQL table keeps
    // apart (rowIdColumn() when it is no field); nullopt when they cannot be read.
    virtual std::optional<QVector<ColumnInfo>> columns(const QString& table) = 0;
    // The column that identifies a row of table: SQLite's rowid; on PostgreSQL a column
    // named rowid, or else the table's one-column whole-number primary key.
    virtual QString rowIdColumn(const QString& table) = 0;
    // A number that changes whenever another connection has committed a change to table
    // (our own writes do not change it); -1 when the store cannot tell.
    virtual qint64 dataVersion(const QString& table) = 0;
    // Says a write statement of ours into table has been committed (the PostgreSQL
    // version counts every writer's statements, and ours are taken back out of it).
    virtual void noteOwnWrite(const QString& table) { Q_UNUSED(table); }

    // SQL the dataset adds where the engines differ.
    // After a column in ORDER BY: where its NULLs go, where the store does not put them
    // before every value in ascending order and after them in descending order, as
    // SQLite does and the dataset's paging counts on.
    virtual QString nullsOrder(bool descending) const = 0;
    // After a condition comparing texts exactly, whatever the column's collation.
    virtual QString exactText() const = 0;
    // After a SELECT of the row a write transaction is about to change: locks it.
    virtual QString lockRow() const = 0;
    // After an INSERT, so that insertedRowId() can give the new row's key; rowIdColumn as
    // the statement spells it (quoted()).
    virtual QString returningRowId(const QString& rowIdColumn) const = 0;
    // A column holds only values of its declared type (PostgreSQL): a text that is no
    // number cannot be compared with, or stored in, a number column.
    virtual bool strictTypes() const = 0;

    // The SQLite handle, for SQLite's own calls (journal mode, tests); nullptr on a server.
    virtual sqlite3* sqliteHandle() const { return nullptr; }
};

// Connects to the PostgreSQL server the libpq connection string names. Throws plat::Error
// with a Russian message naming the server when it is down or refuses the login.
std::unique_ptr<Connection> connectToServer(const QString& connectionString);
// The server a connection string names, for messages: "сервер host:port, база name".
QString describeServer(const QString& connectionString);

// An identifier (table or column name) as SQL spells it, whatever characters it holds.
QString quoted(const QString& identifier);

// A value in the form it is stored in; a blank (null or empty) value is a null QVariant.
QVariant normalised(const QVariant& v);

} // namespace plat
