/*
 * Keeps prepared statements for reuse and converts values between QVariant and SQLite's storage
 * classes. A value passes through normalised before bindValue, which knows only the types that
 * function produces; columnValue brings results back with the same notion of blank. A statement
 * belongs to its borrower from take until giveBack, and to the cache otherwise.
 */
#include "data/sqlitestatement.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <cmath>

namespace plat {

namespace {

// More distinct statements than a dataset's commands use; past it the cache starts afresh.
constexpr int CachedStatements = 96;

} // namespace

sqlite3_stmt* StatementCache::take(const QString& sql, int* rc)
{
    // Taking removes the entry, so two users never step the same statement.
    if (sqlite3_stmt* ready = m_ready.take(sql)) {
        *rc = SQLITE_OK;
        return ready;
    }
    // Stays null when preparing fails, and also when sql holds no statement, in which case *rc is
    // still SQLITE_OK.
    sqlite3_stmt* stmt = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    *rc = sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &stmt, nullptr);
    return stmt;
}

void StatementCache::giveBack(const QString& sql, sqlite3_stmt* stmt)
{
    if (!stmt) return;
    // The reset ends the run and lets go of its read position; bindings survive a reset, so they
    // are cleared separately to keep old values out of the next use.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    // A nested use of the same text returns a second statement, which is finalized as a duplicate.
    // With 96 entries held, the cache is emptied first and then holds just this one.
    if (m_ready.contains(sql) || m_ready.size() >= CachedStatements) {
        if (m_ready.size() >= CachedStatements) clear();
        if (m_ready.contains(sql)) {
            sqlite3_finalize(stmt);
            return;
        }
    }
    m_ready.insert(sql, stmt);
}

// Finalizes only the statements at rest; one that is borrowed is not in m_ready and stays with its
// borrower.
void StatementCache::clear()
{
    for (sqlite3_stmt* stmt : std::as_const(m_ready))
        sqlite3_finalize(stmt);
    m_ready.clear();
}

QString quoted(const QString& identifier)
{
    QString s = identifier;
    // Inner quotes are doubled before the outer ones are added: a"b becomes "a""b".
    s.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

// A blank field is a null value however it is written: an empty text is stored as NULL
// so that every reader (and an ordinary SQLite tool) sees one kind of blank.
QVariant normalised(const QVariant& v)
{
    if (!v.isValid() || v.isNull()) return {};
    switch (v.typeId()) {
    case QMetaType::QString:
        return v.toString().isEmpty() ? QVariant() : v;
    case QMetaType::QByteArray:
        return v.toByteArray().isEmpty() ? QVariant() : v;
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        // Integer types and bool widen to 64 bits, so true is stored as 1 and bindValue needs a
        // single integer case.
        return QVariant(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        return std::isnan(d) ? QVariant() : QVariant(d);
    }
    // Dates are stored as ISO 8601 text, which sorts correctly and any tool can read.
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime:
        return v.toDateTime().toString(Qt::ISODate);
    case QMetaType::QTime:
        return v.toTime().toString(Qt::ISODate);
    default: {
        const QString s = v.toString();
        return s.isEmpty() ? QVariant() : QVariant(s);
    }
    }
}

// Expects a normalised value: a plain Int would reach the default branch and be bound as text.
// Parameter indexes start at 1, unlike result columns, which start at 0.
void bindValue(sqlite3_stmt* stmt, int index, const QVariant& v)
{
    if (v.isNull()) {
        sqlite3_bind_null(stmt, index);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::LongLong:
        sqlite3_bind_int64(stmt, index, v.toLongLong());
        break;
    case QMetaType::Double:
        sqlite3_bind_double(stmt, index, v.toDouble());
        break;
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, because b is gone before the statement is
        // stepped.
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

// Valid only while stmt stands on a row. Text and blobs are copied out, since SQLite's buffers
// last only until the next step or reset.
QVariant columnValue(sqlite3_stmt* stmt, int column)
{
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, column));
    case SQLITE_TEXT: {
        const int bytes = sqlite3_column_bytes(stmt, column);
        if (bytes == 0) return {};
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)), bytes);
    }
    case SQLITE_BLOB: {
        const int bytes = sqlite3_column_bytes(stmt, column);
        if (bytes == 0) return {};
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, column)), bytes);
    }
    default:
        return {};
    }
}

// With column "name" and param 2 the result is "name" = ?2 COLLATE BINARY. The blank form contains
// no parameter, so there is nothing to bind for it.
QString equalsCondition(const QString& column, const QVariant& key, int param)
{
    if (normalised(key).isNull()) return QStringLiteral("(%1 IS NULL OR %1 = '')").arg(column);
    // BINARY keeps text comparison exact even on a column declared with NOCASE.
    return QStringLiteral("%1 = ?%2 COLLATE BINARY").arg(column, QString::number(param));
}

} // namespace plat
