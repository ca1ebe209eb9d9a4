#pragma once

// A schema of a test's own on the test server (COURSEWARE_TEST_SERVER, given by CTest's
// fixture postgres: see courseware_use_test_server), spoken to through psql, so a test of
// what the server files make does not depend on the programs' own driver. The schema is
// named after the process and dropped with the object: tests run side by side.

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QtTest>

#include <optional>

#include <sqlite3.h>

namespace testserver {

// The test server's connection string; empty when the test runs outside CTest.
inline QString connectionString()
{
    return qEnvironmentVariable("COURSEWARE_TEST_SERVER");
}

class Schema
{
public:
    explicit Schema(const QString& prefix)
        : m_name(QStringLiteral("%1_%2").arg(prefix).arg(QCoreApplication::applicationPid()))
    {
        m_ok =
            run(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE; CREATE SCHEMA %1;").arg(m_name), {}, false)
                .has_value();
    }
    ~Schema()
    {
        if (m_ok) run(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE;").arg(m_name), {}, false);
    }
    Schema(const Schema&) = delete;
    Schema& operator=(const Schema&) = delete;

    bool ok() const { return m_ok; }
    QString name() const { return m_name; }
    QString error() const { return m_error; }

    // Runs the files, then sql, in the schema, in one transaction; the rows of the last
    // statement as lines of fields separated by '|', or nullopt (error() says why).
    std::optional<QStringList> run(const QString& sql, const QStringList& files = {}, bool inSchema = true)
    {
        QStringList arguments{QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-At"),
                              QStringLiteral("-1"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1")};
        for (const QString& file : files)
            arguments << QStringLiteral("-f") << file;
        arguments << QStringLiteral("-f") << QStringLiteral("-") << connectionString();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PGCLIENTENCODING"), QStringLiteral("UTF8"));
        environment.insert(QStringLiteral("PGOPTIONS"),
                           QStringLiteral("-c client_min_messages=warning") +
                               (inSchema ? QStringLiteral(" -c search_path=") + m_name : QString()));
        QProcess psql;
        psql.setProcessEnvironment(environment);
        psql.start(QStringLiteral("psql"), arguments);
        if (!psql.waitForStarted()) {
            m_error = QStringLiteral("psql did not start: ") + psql.errorString();
            return std::nullopt;
        }
        psql.write(sql.toUtf8());
        psql.closeWriteChannel();
        psql.waitForFinished(-1);
        const QString out = QString::fromUtf8(psql.readAllStandardOutput());
        m_error = QString::fromUtf8(psql.readAllStandardError());
        if (psql.exitStatus() != QProcess::NormalExit || psql.exitCode() != 0) return std::nullopt;
        return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // The columns of table, in their order, each as "name type" with the type as SQLite
    // would declare it from what the server keeps (bigint INTEGER, double precision REAL,
    // text TEXT, varchar(n) VARCHAR(n), bytea BLOB), then " DEFAULT x" when it has a
    // default other than an identity, and " BYTES" for a text compared by its bytes.
    QStringList sqliteStyleColumns(const QString& table)
    {
        const auto rows = run(
            QStringLiteral(
                "SELECT a.attname, CASE format_type(a.atttypid, a.atttypmod)"
                "  WHEN 'bigint' THEN 'INTEGER' WHEN 'double precision' THEN 'REAL' WHEN 'text' THEN 'TEXT'"
                "  WHEN 'bytea' THEN 'BLOB'"
                "  ELSE replace(upper(format_type(a.atttypid, a.atttypmod)), 'CHARACTER VARYING', 'VARCHAR') "
                "END"
                "  || coalesce(' DEFAULT ' || pg_get_expr(d.adbin, d.adrelid), '')"
                "  || CASE WHEN co.collname = 'C' THEN ' BYTES' ELSE '' END"
                " FROM pg_attribute a LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum"
                " LEFT JOIN pg_collation co ON co.oid = a.attcollation"
                " WHERE a.attrelid = '%1'::regclass AND a.attnum > 0 AND NOT a.attisdropped ORDER BY "
                "a.attnum;")
                .arg(table));
        QStringList columns;
        for (const QString& row : rows.value_or(QStringList{QStringLiteral("(unread: %1)").arg(m_error)}))
            columns << QString(row).replace(QLatin1Char('|'), QLatin1Char(' '));
        return columns;
    }

    // The indexes of table other than its primary key, each as "name(column,column...)".
    QStringList indexes(const QString& table)
    {
        return run(QStringLiteral("SELECT c.relname || '(' || string_agg(a.attname, ',' ORDER BY k.n) || ')'"
                                  " FROM pg_index i JOIN pg_class c ON c.oid = i.indexrelid"
                                  " CROSS JOIN unnest(i.indkey) WITH ORDINALITY AS k(attnum, n)"
                                  " JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = k.attnum"
                                  " WHERE i.indrelid = '%1'::regclass AND NOT i.indisprimary"
                                  " GROUP BY c.relname ORDER BY c.relname;")
                       .arg(table))
            .value_or(QStringList{QStringLiteral("(unread: %1)").arg(m_error)});
    }

private:
    QString m_name;
    bool m_ok = false;
    QString m_error;
};

// A text as an SQL literal (standard_conforming_strings is on since PostgreSQL 9.1).
inline QString literal(const QString& text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// The rows of an SQLite query on the file the server's schema is compared with, each as its
// fields joined by '|'.
inline QStringList sqliteRows(sqlite3* db, const QString& sql)
{
    QStringList rows;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK)
        return {QStringLiteral("(unprepared: %1)").arg(QString::fromUtf8(sqlite3_errmsg(db)))};
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        QStringList fields;
        for (int i = 0; i < sqlite3_column_count(stmt); ++i)
            fields << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)));
        rows << fields.join(QLatin1Char('|'));
    }
    sqlite3_finalize(stmt);
    return rows;
}

} // namespace testserver
