// The SQLite connection: opening and closing the table, errors with SQLite's reason, and
// the write transactions post() and remove() run in.

#include "data/dataset_p.h"

#include "app/error.h"
#include "data/sqliteerror.h"
#include "data/storeconnection.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QtDebug>

// Off unless asked for (QT_LOGGING_RULES="courseware.store.info=true"): one line per write
// once its COMMIT has returned, which is the moment the person is told it is stored. The
// kill test reads it to know what must survive. Never a field's value: the register holds
// code words.
Q_LOGGING_CATEGORY(storeLog, "courseware.store", QtWarningMsg)

namespace plat {

Dataset::Dataset(QObject* parent) : QObject(parent), m_statements(std::make_unique<StatementCache>()) {}

Dataset::~Dataset()
{
    // A row left in edit state is stored as on any other close; a refused write can only
    // be reported, since a destructor cannot throw.
    if (m_state == State::Edit || m_state == State::Insert) {
        try {
            post();
        } catch (const Error& e) {
            qWarning().noquote() << e.message();
        }
    }
    releaseConnection();
}

void Dataset::setDatabaseFile(const QString& path)
{
    if (path == m_file) return;
    close();
    m_file = path;
}

void Dataset::setTableName(const QString& table)
{
    if (table == m_table) return;
    close();
    m_table = table;
}

QString Dataset::describeTable() const
{
    return m_table.isEmpty() ? QFileInfo(m_file).fileName() : m_table;
}

QString Dataset::quotedTable() const
{
    return quoted(m_table);
}

void Dataset::throwSqlite(const QString& what) const
{
    throwSqlite(what, sqliteReason(m_db));
}

void Dataset::throwSqlite(const QString& what, const QString& reason) const
{
    throw Error(QStringLiteral("%1 таблицы %2 (%3): %4.")
                    .arg(what, describeTable(), QFileInfo(m_file).absoluteFilePath(), reason));
}

void Dataset::releaseConnection()
{
    m_statements->clear();
    m_statements->setConnection(nullptr);
    m_batchSql.clear();
    if (m_fetchStatement) {
        sqlite3_finalize(m_fetchStatement);
        m_fetchStatement = nullptr;
    }
    if (m_db) {
        closeStoreConnection(m_db);
        m_db = nullptr;
        m_writeAhead = false;
    }
}

void Dataset::open()
{
    if (isOpen()) return;
    const QString path = QFileInfo(m_file).absoluteFilePath();
    if (m_table.isEmpty()) throw Error(QStringLiteral("Не задано имя таблицы для файла %1.").arg(path));
    if (m_file.isEmpty()) throw Error(QStringLiteral("Не задан файл таблицы %1.").arg(m_table));
    const QFileInfo info(path);
    // The table is never created here: a missing file means a wrong course folder, and an
    // empty database made in its place would hide that.
    if (!info.exists()) throw Error(QStringLiteral("Не найден файл таблицы: %1").arg(path));
    if (info.isDir())
        throw Error(QStringLiteral("Вместо файла таблицы %1 найдена папка: %2").arg(m_table, path));

    const QByteArray nativePath = path.toUtf8();
    if (sqlite3_open_v2(nativePath.constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        const QString reason = m_db ? sqliteReason(m_db) : QStringLiteral("нет памяти");
        releaseConnection();
        throw Error(QStringLiteral("Не удалось открыть файл таблицы %1: %2.").arg(path, reason));
    }
    sqlite3_busy_timeout(m_db, StoreBusyTimeoutMs);
    sqlite3_extended_result_codes(m_db, 1);
    m_statements->setConnection(m_db);

    try {
        {
            // The first read of the schema is where SQLite notices a file that is no database.
            Statement find(m_db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND "
                                                "name = ?1 COLLATE NOCASE"));
            if (!find.ok())
                throw Error(
                    QStringLiteral("Не удалось открыть файл таблицы %1: %2.").arg(path, sqliteReason(m_db)));
            bindValue(find.get(), 1, m_table);
            const int rc = sqlite3_step(find.get());
            if (rc == SQLITE_DONE)
                throw Error(QStringLiteral("В файле %1 нет таблицы %2.").arg(path, m_table));
            if (rc != SQLITE_ROW)
                throw Error(
                    QStringLiteral("Не удалось открыть файл таблицы %1: %2.").arg(path, sqliteReason(m_db)));
        }
        // Once the file is known to be a database: its journal, durability and lock wait.
        m_writeAhead = prepareStoreConnection(m_db, path);
        m_columns.clear();
        m_columnByLowerName.clear();
        {
            Statement info(m_db, QStringLiteral("PRAGMA table_info(%1)").arg(quotedTable()));
            if (!info.ok()) throwSqlite(QStringLiteral("Не удалось прочитать поля"));
            int rc;
            while ((rc = sqlite3_step(info.get())) == SQLITE_ROW) {
                Column c;
                c.name = columnValue(info.get(), 1).toString();
                c.declaredType = columnValue(info.get(), 2).toString();
                m_columnByLowerName.insert(c.name.toLower(), int(m_columns.size()));
                m_columns.append(c);
            }
            if (rc != SQLITE_DONE) throwSqlite(QStringLiteral("Не удалось прочитать поля"));
        }
        parseSortAndFilter();
        resetStoredRows();
        m_index = -1;
        reloadRowIds(-1);
    } catch (...) {
        releaseConnection();
        m_columns.clear();
        m_columnByLowerName.clear();
        resetStoredRows();
        m_index = -1;
        throw;
    }

    dropCaches();
    m_index = storedRows() == 0 ? -1 : 0;
    m_bof = true;
    m_eof = storedRows() == 0;
    setState(State::Browse);
    Q_EMIT rowsChanged();
    Q_EMIT currentChanged();
}

void Dataset::close()
{
    if (!isOpen()) return;
    // A refused post throws here and leaves the table open, so the typed values stay.
    leaveRow();
    releaseConnection();
    dropCaches();
    resetStoredRows();
    m_columns.clear();
    m_columnByLowerName.clear();
    m_pending.clear();
    m_modified.clear();
    m_index = -1;
    m_bof = m_eof = true;
    setState(State::Inactive);
    Q_EMIT rowsChanged();
    Q_EMIT currentChanged();
}

qint64 Dataset::dataVersion() const
{
    Statement version(*m_statements, QStringLiteral("PRAGMA data_version"));
    if (!version.ok() || sqlite3_step(version.get()) != SQLITE_ROW) return -1;
    return sqlite3_column_int64(version.get(), 0);
}

Dataset::Transaction::Transaction(const Dataset& dataset, const QString& failure)
    : m_dataset(dataset), m_failure(failure)
{
    // Asked only until the file is in WAL: each ask reads the header, on every store.
    if (m_dataset.m_writeAhead && enterWriteAhead(m_dataset.m_db)) m_dataset.m_writeAhead = false;
    if (sqlite3_exec(m_dataset.m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        m_dataset.throwSqlite(m_failure);
    m_open = true;
}

Dataset::Transaction::~Transaction()
{
    if (m_open) rollback();
}

void Dataset::Transaction::rollback()
{
    sqlite3_exec(m_dataset.m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    m_open = false;
}

Dataset::Transaction::Written
Dataset::Transaction::writeAndCommit(Write kind, qint64 rowId, const QString& sql,
                                     const std::function<void(sqlite3_stmt*)>& bind)
{
    sqlite3* db = m_dataset.m_db;
    Written written;
    Statement write(*m_dataset.m_statements, sql);
    bool ok = write.ok();
    if (ok) {
        bind(write.get());
        ok = sqlite3_step(write.get()) == SQLITE_DONE;
    }
    if (ok) {
        written.lastInsertRowId = sqlite3_last_insert_rowid(db);
        written.changes = sqlite3_changes(db);
        ok = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    if (!ok) {
        // Keep SQLite's reason before the rollback replaces it.
        const QString reason = sqliteReason(db);
        rollback();
        m_dataset.throwSqlite(m_failure, reason);
    }
    m_open = false;
    // An update that found its row gone is reported to the person as a failure (post()).
    if (storeLog().isInfoEnabled() && (kind != Write::Update || written.changes > 0)) {
        static const char* const kinds[] = {"insert", "update", "delete"};
        qCInfo(storeLog).noquote() << "stored" << QFileInfo(m_dataset.m_file).absoluteFilePath()
                                   << m_dataset.m_table << kinds[int(kind)] << "rowid"
                                   << (kind == Write::Insert ? written.lastInsertRowId : rowId) << "changes"
                                   << written.changes;
    }
    return written;
}

} // namespace plat
