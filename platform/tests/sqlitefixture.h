#pragma once

// Reading and writing a test's SQLite file through a connection of its own, as another
// program would: what these see is what is really on disk. And what the data layer says
// when it refuses.

#include "app/error.h"

#include <QString>
#include <QVariant>
#include <QtTest>

#include <functional>
#include <sqlite3.h>

namespace testsql {

inline void execSql(const QString& path, const QString& sql)
{
    sqlite3* db = nullptr;
    QVERIFY(sqlite3_open(path.toUtf8().constData(), &db) == SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    const QString message = QString::fromUtf8(error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
    QVERIFY2(rc == SQLITE_OK, qPrintable(message));
}

// The first column of the first row; null when there is none or it is NULL.
inline QVariant storedValue(const QString& path, const QString& sql)
{
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_stmt* stmt = nullptr;
    QVariant result;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
        switch (sqlite3_column_type(stmt, 0)) {
        case SQLITE_INTEGER:
            result = qint64(sqlite3_column_int64(stmt, 0));
            break;
        case SQLITE_FLOAT:
            result = sqlite3_column_double(stmt, 0);
            break;
        case SQLITE_TEXT:
            result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
            break;
        default:
            break;
        }
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return result;
}

// The same as text, "<null>" for a NULL, so comparisons show what was stored.
inline QString storedText(const QString& path, const QString& sql)
{
    const QVariant v = storedValue(path, sql);
    return v.isNull() ? QStringLiteral("<null>") : v.toString();
}

// The message of the plat::Error the action throws; "<no error>" when it throws none.
inline QString errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const plat::Error& e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

} // namespace testsql
