#pragma once

// SQLite helpers shared by the parts of Dataset's implementation; not for other code.

#include <QString>
#include <QVariant>

#include <sqlite3.h>

namespace plat {

// Owns one prepared statement for the length of a scope.
class Statement
{
public:
    Statement(sqlite3* db, const QString& sql)
    {
        const QByteArray utf8 = sql.toUtf8();
        m_rc = sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &m_stmt, nullptr);
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return m_rc == SQLITE_OK; }
    sqlite3_stmt* get() const { return m_stmt; }

private:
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
