#pragma once

// A store kept by a PostgreSQL server, through libpq: one register a whole class of PCs
// (or a pharmacy's workstations) shares. The dataset speaks to it as to an SQLite file;
// what differs is said where it differs (connection.h).

#include "data/connection.h"

#include <QByteArray>
#include <QHash>

struct pg_conn;
struct pg_result;

namespace plat {

// "сервер host:port, база name" for a libpq connection string (keywords or a
// postgresql:// address), for messages; never the password.
QString describeServer(const QString& connectionString);

class PostgresConnection : public Connection
{
public:
    // Connects or throws plat::Error: "Не удалось подключиться к серверу host:port (база
    // name): <why>". Waits 5 s at most for the server unless the string says otherwise.
    static std::unique_ptr<PostgresConnection> connect(const QString& connectionString);
    ~PostgresConnection() override;
    PostgresConnection(const PostgresConnection&) = delete;
    PostgresConnection& operator=(const PostgresConnection&) = delete;

    Kind kind() const override { return Kind::PostgreSQL; }
    QString location() const override { return m_location; }

    Query query(const QString& sql) override;
    bool exec(const QString& sql) override;
    QString reason() const override { return m_reason; }

    bool begin() override;
    bool commit() override;
    void rollback() override;

    std::optional<QString> findTable(const QString& table) override;
    std::optional<QVector<ColumnInfo>> columns(const QString& table) override;
    QString rowIdColumn(const QString& table) override;
    qint64 dataVersion(const QString& table) override;
    void noteOwnWrite(const QString& table) override { ++m_ownWrites[table]; }

    QString nullsOrder(bool descending) const override
    {
        return descending ? QStringLiteral(" NULLS LAST") : QStringLiteral(" NULLS FIRST");
    }
    QString exactText() const override { return {}; }
    QString lockRow() const override { return QStringLiteral(" FOR UPDATE"); }
    QString returningRowId(const QString& rowIdColumn) const override
    {
        return QStringLiteral(" RETURNING ") + rowIdColumn;
    }
    bool strictTypes() const override { return true; }

    // The dataset's SQL in the server's marks: ?1, ?2 (and a bare ?, numbered on as SQLite
    // does) become $1, $2, except inside quoted texts and names and comments. *used, when
    // given, says which numbers the SQL holds (index 0 is number 1).
    static QString serverMarks(const QString& sql, QVector<bool>* used = nullptr);

private:
    friend class PostgresQuery;

    struct Prepared
    {
        QByteArray name;
        int parameters = 0;
    };

    PostgresConnection(pg_conn* conn, QString location);

    // The prepared statement for the server-marked sql, prepared now if need be; nullptr
    // with *failure set to the server's answer when it refused.
    const Prepared* prepare(const QString& sql, const QVector<bool>& used, pg_result** failure);
    void forgetPrepared();
    // prepare() with the connection checked first, and once more on a new connection when
    // the old one broke; false with m_reason set.
    bool prepareChecked(const QString& sql, const QVector<bool>& used);
    // Runs a prepared statement with its values (text, or binary where said); the result,
    // or nullptr with m_reason set. A SELECT whose connection broke runs once more on a
    // new one; a write does not, since it may have been done before the break.
    pg_result* execute(const QString& sql, const QVector<bool>& used, const QVector<QByteArray>& values,
                       const QVector<bool>& isNull, const QVector<bool>& binary);
    // A connection the server closed while we were idle (it restarted, or this backend
    // was ended) is found before a statement is sent, and made again; false when it could
    // not be, or when the transaction it held is lost.
    bool checkAlive();
    bool reconnect();
    void setUpSession();
    // Sets m_reason from a result: cleared on success; true on a failure.
    bool failedOn(pg_result* result);
    void noteTransaction();
    void noteConnectionLost();

    pg_conn* m_conn = nullptr;
    QString m_location;
    QString m_reason;
    QHash<QString, Prepared> m_prepared;
    quint64 m_statementNo = 0;
    QHash<QString, qint64> m_ownWrites;
    // The table names dataVersion() was asked for, as stored.
    QHash<QString, QString> m_versionedName;
    // The transaction as the server last said it was; when the connection broke inside
    // one, the statements after it fail until rollback(), so that none of them is taken
    // for part of a transaction the server has already forgotten.
    bool m_inTransaction = false;
    bool m_transactionLost = false;
};

} // namespace plat
