#pragma once

// The SQLite side of the data layer's connection: a store in a file beside the course.

#include "data/connection.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <sqlite3.h>

namespace plat {

// The statements a connection runs again and again, kept prepared by their SQL text:
// preparing one reads it against the whole schema, which costs more than running most of
// them. A statement in use is taken out, so a nested use of the same text prepares its own.
class StatementCache
{
public:
    StatementCache() = default;
    ~StatementCache() { clear(); }
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;

    // The connection the statements are prepared on; clear() before it closes.
    void setConnection(sqlite3* db) { m_db = db; }
    sqlite3* connection() const { return m_db; }
    // A statement for sql, ready to bind and step; nullptr with *rc set when SQLite refuses.
    sqlite3_stmt* take(const QString& sql, int* rc);
    // Puts a statement taken for sql back, reset and unbound.
    void giveBack(const QString& sql, sqlite3_stmt* stmt);
    void clear();

private:
    sqlite3* m_db = nullptr;
    QHash<QString, sqlite3_stmt*> m_ready;
};

class SqliteConnection : public Connection
{
public:
    // Takes over db, opened on the file at path (its full path); closes it with
    // closeStoreConnection().
    SqliteConnection(sqlite3* db, const QString& path);
    // Speaks through db, which its owner set up and closes: for code that holds a raw
    // handle (in the middle of its own transaction) and calls what takes a Connection.
    struct Borrowed
    {
    };
    SqliteConnection(sqlite3* db, const QString& path, Borrowed);
    ~SqliteConnection() override;
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    // Once the file is known to be a database: its journal, durability and lock wait
    // (prepareStoreConnection).
    void prepareForStores();

    Kind kind() const override { return Kind::SQLite; }
    QString location() const override { return m_path; }
    Query query(const QString& sql) override;
    bool exec(const QString& sql) override;
    QString reason() const override;
    bool begin() override;
    bool commit() override;
    void rollback() override;
    std::optional<QString> findTable(const QString& table) override;
    std::optional<QVector<ColumnInfo>> columns(const QString& table) override;
    QString rowIdColumn(const QString&) override { return QStringLiteral("rowid"); }
    qint64 dataVersion(const QString& table) override;
    QString nullsOrder(bool) const override { return {}; }
    QString exactText() const override { return QStringLiteral(" COLLATE BINARY"); }
    QString lockRow() const override { return {}; }
    QString returningRowId(const QString&) const override { return {}; }
    bool strictTypes() const override { return false; }
    sqlite3* sqliteHandle() const override { return m_db; }

private:
    sqlite3* m_db;
    QString m_path;
    bool m_owned = true;
    StatementCache m_statements;
    // The file is to go into WAL at our next store (storeconnection.h); false once it is.
    bool m_writeAhead = false;
};

// Binds a value to the ?index of stmt as it is: null binds NULL.
void bindValue(sqlite3_stmt* stmt, int index, const QVariant& v);

// The value of a result column as stored; the empty text stays an empty QString.
QVariant storedColumnValue(sqlite3_stmt* stmt, int column);

} // namespace plat
