#pragma once

// SQLite helpers shared by the parts of Dataset's implementation; not for other code.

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

// One prepared statement for the length of a scope: prepared and finalized with it, or
// borrowed from a cache and given back to it.
class Statement
{
public:
    Statement(sqlite3* db, const QString& sql)
    {
        const QByteArray utf8 = sql.toUtf8();
        m_rc = sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &m_stmt, nullptr);
    }
    Statement(StatementCache& cache, const QString& sql) : m_cache(&cache), m_sql(sql)
    {
        m_stmt = cache.take(sql, &m_rc);
    }
    ~Statement()
    {
        if (m_cache)
            m_cache->giveBack(m_sql, m_stmt);
        else
            sqlite3_finalize(m_stmt);
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return m_rc == SQLITE_OK; }
    sqlite3_stmt* get() const { return m_stmt; }

private:
    StatementCache* m_cache = nullptr;
    QString m_sql;
    sqlite3_stmt* m_stmt = nullptr;
    int m_rc = SQLITE_OK;
};

// An identifier (table or column name) as SQL spells it, whatever characters it holds.
QString quoted(const QString& identifier);

// A value in the form it is stored in; a blank (null or empty) value is a null QVariant.
QVariant normalised(const QVariant& v);

// The condition that column (quoted) holds key exactly, key being ?param: a blank key
// matches NULL and the empty text alike.
QString equalsCondition(const QString& column, const QVariant& key, int param);

// Binds a normalised value to the ?index of stmt.
void bindValue(sqlite3_stmt* stmt, int index, const QVariant& v);

// The value of a result column; a blank is a null QVariant.
QVariant columnValue(sqlite3_stmt* stmt, int column);

} // namespace plat
