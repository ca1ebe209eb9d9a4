// The connection: opening and closing the table, errors with the store's reason, and the
// write transactions post() and remove() run in.

#include "data/dataset_p.h"

#include "app/error.h"
#include "data/sqliteconnection.h"
#include "data/sqliteerror.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QtDebug>

// Off unless asked for (QT_LOGGING_RULES="courseware.store.info=true"): one line per write
// once its COMMIT has returned, which is the moment the person is told it is stored. The
// kill test reads it to know what must survive. Never a field's value: the register holds
// code words.
Q_LOGGING_CATEGORY(storeLog, "courseware.store", QtWarningMsg)

namespace plat {

Dataset::Dataset(QObject* parent) : QObject(parent) {}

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
    if (path == m_file && m_server.isEmpty()) return;
    close();
    m_file = path;
    m_server.clear();
}

void Dataset::setServer(const QString& connectionString)
{
    if (connectionString == m_server) return;
    close();
    m_server = connectionString;
    m_file.clear();
}

QString Dataset::location() const
{
    if (m_conn) return m_conn->location();
    return m_server.isEmpty() ? QFileInfo(m_file).absoluteFilePath() : describeServer(m_server);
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
    return quoted(m_storedTable.isEmpty() ? m_table : m_storedTable);
}

void Dataset::throwStore(const QString& what) const
{
    throwStore(what, m_conn ? m_conn->reason() : QString());
}

void Dataset::throwStore(const QString& what, const QString& reason) const
{
    throw Error(QStringLiteral("%1 таблицы %2 (%3): %4.").arg(what, describeTable(), location(), reason));
}

void Dataset::releaseConnection()
{
    m_batchSql.clear();
    m_fetchSql.clear();
    m_conn.reset();
    m_storedTable.clear();
    m_rowIdColumn.clear();
}

void Dataset::openConnection()
{
    if (!m_server.isEmpty()) {
        m_conn = connectToServer(m_server);
        const std::optional<QString> table = m_conn->findTable(m_table);
        if (!table)
            throw Error(QStringLiteral("Не удалось прочитать список таблиц (%1): %2.").arg(location(), m_conn->reason()));
        if (table->isEmpty()) throw Error(QStringLiteral("Нет таблицы %1 (%2).").arg(m_table, location()));
        m_storedTable = *table;
        m_rowIdColumn = m_conn->rowIdColumn(m_storedTable);
        if (m_rowIdColumn.isEmpty())
            throw Error(QStringLiteral("У таблицы %1 (%2) нет ключа записей: нужно поле rowid или "
                                       "первичный ключ из одного целочисленного поля.")
                            .arg(m_table, location()));
        m_rowIdColumn = quoted(m_rowIdColumn);
        return;
    }
    const QString path = QFileInfo(m_file).absoluteFilePath();
    if (m_file.isEmpty()) throw Error(QStringLiteral("Не задан файл таблицы %1.").arg(m_table));
    const QFileInfo info(path);
    // The table is never created here: a missing file means a wrong course folder, and an
    // empty database made in its place would hide that.
    if (!info.exists()) throw Error(QStringLiteral("Не найден файл таблицы: %1").arg(path));
    if (info.isDir())
        throw Error(QStringLiteral("Вместо файла таблицы %1 найдена папка: %2").arg(m_table, path));

    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        const QString reason = db ? sqliteReason(db) : QStringLiteral("нет памяти");
        sqlite3_close(db);
        throw Error(QStringLiteral("Не удалось открыть файл таблицы %1: %2.").arg(path, reason));
    }
    auto sqlite = std::make_unique<SqliteConnection>(db, path);
    const std::optional<QString> table = sqlite->findTable(m_table);
    if (!table)
        throw Error(QStringLiteral("Не удалось открыть файл таблицы %1: %2.").arg(path, sqlite->reason()));
    if (table->isEmpty()) throw Error(QStringLiteral("В файле %1 нет таблицы %2.").arg(path, m_table));
    // Once the file is known to be a database: its journal, durability and lock wait.
    sqlite->prepareForStores();
    m_conn = std::move(sqlite);
    m_storedTable = *table;
    m_rowIdColumn = QStringLiteral("rowid");
}

void Dataset::open()
{
    if (isOpen()) return;
    if (m_table.isEmpty())
        throw Error(m_server.isEmpty() ? QStringLiteral("Не задано имя таблицы для файла %1.").arg(location())
                                       : QStringLiteral("Не задано имя таблицы для %1.").arg(location()));

    try {
        openConnection();
        m_columns.clear();
        m_columnByLowerName.clear();
        const std::optional<QVector<ColumnInfo>> columns = m_conn->columns(m_storedTable);
        if (!columns) throwStore(QStringLiteral("Не удалось прочитать поля"));
        for (const ColumnInfo& info : *columns) {
            m_columnByLowerName.insert(info.name.toLower(), int(m_columns.size()));
            m_columns.append({info.name, info.declaredType});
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
    return m_conn->dataVersion(m_storedTable);
}

Dataset::Transaction::Transaction(const Dataset& dataset, const QString& failure)
    : m_dataset(dataset), m_failure(failure)
{
    if (!m_dataset.m_conn->begin()) m_dataset.throwStore(m_failure);
    m_open = true;
}

Dataset::Transaction::~Transaction()
{
    if (m_open) rollback();
}

void Dataset::Transaction::rollback()
{
    m_dataset.m_conn->rollback();
    m_open = false;
}

Dataset::Transaction::Written Dataset::Transaction::writeAndCommit(Write kind, qint64 rowId,
                                                                   const QString& sql,
                                                                   const std::function<void(Query&)>& bind)
{
    Connection& conn = *m_dataset.m_conn;
    Written written;
    const bool inserting = kind == Write::Insert;
    Query write = conn.query(inserting ? sql + conn.returningRowId(m_dataset.m_rowIdColumn) : sql);
    bool ok = write.ok();
    if (ok) {
        bind(write);
        while (write.next()) {
        }
        ok = !write.failed();
    }
    if (ok) {
        written.lastInsertRowId = write.insertedRowId();
        written.changes = write.changes();
        ok = conn.commit();
    }
    if (!ok) {
        // Keep the store's reason before the rollback replaces it.
        const QString reason = conn.reason();
        rollback();
        m_dataset.throwStore(m_failure, reason);
    }
    conn.noteOwnWrite(m_dataset.m_storedTable);
    m_open = false;
    // An update that found its row gone is reported to the person as a failure (post()).
    if (storeLog().isInfoEnabled() && (kind != Write::Update || written.changes > 0)) {
        static const char* const kinds[] = {"insert", "update", "delete"};
        qCInfo(storeLog).noquote() << "stored" << m_dataset.location() << m_dataset.m_table
                                   << kinds[int(kind)] << "rowid"
                                   << (kind == Write::Insert ? written.lastInsertRowId : rowId) << "changes"
                                   << written.changes;
    }
    return written;
}

} // namespace plat
