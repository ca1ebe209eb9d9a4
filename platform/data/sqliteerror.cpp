/*
 * Turns the connection's latest SQLite error into a message for the user, choosing the phrase by
 * primary result code.
 */
#include "data/sqliteerror.h"

#include <sqlite3.h>

namespace plat {

// Reads the state left by the most recent call on db, so it must run before another call on that
// connection replaces the error. The mask folds variants together: SQLITE_BUSY_SNAPSHOT is 517,
// and 517 & 0xff is 5, SQLITE_BUSY.
QString sqliteReason(sqlite3* db)
{
    // Extended result codes carry the primary code in the low byte.
    const int code = sqlite3_errcode(db) & 0xff;
    const QString message = QString::fromUtf8(sqlite3_errmsg(db));
    switch (code) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("файл занят другой программой (%1)").arg(message);
    case SQLITE_READONLY:
        return QStringLiteral("файл доступен только для чтения (%1)").arg(message);
    case SQLITE_CONSTRAINT:
        return QStringLiteral("значение нарушает ограничение таблицы (%1)").arg(message);
    case SQLITE_FULL:
        return QStringLiteral("на диске нет места (%1)").arg(message);
    case SQLITE_NOTADB:
        return QStringLiteral("файл не является базой данных SQLite (%1)").arg(message);
    case SQLITE_CORRUPT:
        return QStringLiteral("файл базы данных повреждён (%1)").arg(message);
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
        return QStringLiteral("ошибка чтения или записи файла (%1)").arg(message);
    default:
        return message;
    }
}

} // namespace plat
