#include "medicinestore.h"

#include "app/error.h"
#include "data/sqliteerror.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <sqlite3.h>

namespace medstore {

namespace {

struct TableColumns
{
    QString table;
    QStringList columns;
};

// Every field the windows read or write, by table.
const TableColumns RequiredColumns[] = {
    {Medicines, {"id", "nazvanie", "latinskoenazvanie", "gruppa", "srokgodnosti", "dataizg", "proizvoditel"}},
    {Groups, {"id", "gruppa"}},
    {Makers, {"id", "proizvoditel"}},
};

// One connection for the length of a scope.
class Connection
{
public:
    Connection(const QString& path, int flags)
    {
        m_rc = sqlite3_open_v2(path.toUtf8().constData(), &m_db, flags, nullptr);
        if (m_db) sqlite3_busy_timeout(m_db, 2000);
    }
    ~Connection() { sqlite3_close_v2(m_db); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    bool ok() const { return m_rc == SQLITE_OK; }
    sqlite3* get() const { return m_db; }

private:
    sqlite3* m_db = nullptr;
    int m_rc = SQLITE_OK;
};

} // namespace

QStringList schemaStatements()
{
    return {
        // The sizes in the declared types are for people reading the schema; the windows
        // keep names within them.
        QStringLiteral("CREATE TABLE gruppa (id INTEGER PRIMARY KEY AUTOINCREMENT, gruppa VARCHAR(255))"),
        QStringLiteral(
            "CREATE TABLE proizvoditel (id INTEGER PRIMARY KEY AUTOINCREMENT, proizvoditel VARCHAR(100))"),
        // Dates are ISO 8601 text ('2008-04-20'): they sort as dates and any tool reads them.
        QStringLiteral("CREATE TABLE lekarstva (id INTEGER PRIMARY KEY AUTOINCREMENT,"
                       " nazvanie VARCHAR(100), latinskoenazvanie VARCHAR(100), gruppa INTEGER,"
                       " srokgodnosti TEXT, dataizg TEXT, proizvoditel INTEGER)"),
        // One index per sort, filter and search field; each also gives the rows of equal
        // value in id order, which is the order the program lists ties in.
        QStringLiteral("CREATE INDEX lekarstva_nazvanie ON lekarstva (nazvanie)"),
        QStringLiteral("CREATE INDEX lekarstva_latinskoenazvanie ON lekarstva (latinskoenazvanie)"),
        QStringLiteral("CREATE INDEX lekarstva_dataizg ON lekarstva (dataizg)"),
        QStringLiteral("CREATE INDEX lekarstva_srokgodnosti ON lekarstva (srokgodnosti)"),
        QStringLiteral("CREATE INDEX lekarstva_gruppa ON lekarstva (gruppa)"),
        QStringLiteral("CREATE INDEX lekarstva_proizvoditel ON lekarstva (proizvoditel)"),
    };
}

void createEmptyStore(const QString& path)
{
    const QString full = QFileInfo(path).absoluteFilePath();
    if (QFileInfo::exists(full))
        throw plat::Error(QStringLiteral("Файл %1 уже существует: новый реестр не создан.").arg(full));
    bool ok = false;
    QString reason;
    {
        Connection db(full, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        if (!db.ok()) {
            reason = db.get() ? plat::sqliteReason(db.get()) : QStringLiteral("нет памяти");
        } else {
            QString script = QStringLiteral("BEGIN;");
            for (const QString& statement : schemaStatements())
                script += statement + QLatin1Char(';');
            script += QStringLiteral("COMMIT;");
            ok = sqlite3_exec(db.get(), script.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
            if (!ok) reason = plat::sqliteReason(db.get());
        }
    }
    if (!ok) {
        QFile::remove(full);
        throw plat::Error(QStringLiteral("Не удалось создать файл %1: %2.").arg(full, reason));
    }
}

void checkStore(const QString& path)
{
    const QString full = QFileInfo(path).absoluteFilePath();
    if (!QFileInfo::exists(full))
        throw plat::Error(QStringLiteral("Не найден файл базы данных: %1").arg(full));
    if (QFileInfo(full).isDir())
        throw plat::Error(QStringLiteral("Вместо файла базы данных найдена папка: %1").arg(full));
    Connection db(full, SQLITE_OPEN_READWRITE);
    if (!db.ok())
        throw plat::Error(
            QStringLiteral("Не удалось открыть файл %1: %2.")
                .arg(full, db.get() ? plat::sqliteReason(db.get()) : QStringLiteral("нет памяти")));

    for (const TableColumns& required : RequiredColumns) {
        sqlite3_stmt* stmt = nullptr;
        const QByteArray sql = QStringLiteral("PRAGMA table_info(\"%1\")").arg(required.table).toUtf8();
        if (sqlite3_prepare_v2(db.get(), sql.constData(), -1, &stmt, nullptr) != SQLITE_OK)
            throw plat::Error(
                QStringLiteral("Не удалось открыть файл %1: %2.").arg(full, plat::sqliteReason(db.get())));
        QSet<QString> present;
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
            present.insert(
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1))).toLower());
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE)
            throw plat::Error(
                QStringLiteral("Не удалось открыть файл %1: %2.").arg(full, plat::sqliteReason(db.get())));
        if (present.isEmpty())
            throw plat::Error(QStringLiteral("В файле %1 нет таблицы %2.").arg(full, required.table));
        for (const QString& column : required.columns) {
            if (!present.contains(column))
                throw plat::Error(
                    QStringLiteral("В файле %1 в таблице %2 нет поля %3.").arg(full, required.table, column));
        }
    }
}

} // namespace medstore
