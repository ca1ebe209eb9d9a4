#pragma once

// The store a data test runs on: SQLite files, or with COURSEWARE_TEST_STORE=postgresql
// schemas of the test server (CTest runs such a test both ways). A fixture is named by its
// file's path or its schema's connection string; the tests write SQLite's SQL either way
// (pgschema.h translates it for the server).

#include "data/connection.h"
#include "data/dataset.h"
#include "data/sqliteconnection.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <map>
#include <memory>

#include "pgschema.h"
#include "sqlitefixture.h"

namespace teststore {

class Stores
{
public:
    bool onServer() const { return m_onServer; }
    bool isValid() const { return m_dir.isValid(); }

    // A fresh store holding the given SQL; its file's full path or its server's
    // connection string.
    QString make(const QString& sql)
    {
        if (!m_onServer) {
            const QString path = m_dir.filePath(QStringLiteral("t%1.db").arg(++m_made));
            testsql::execSql(path, sql);
            return path;
        }
        auto schema = std::make_unique<testpg::Schema>();
        if (!schema->ok()) QTest::qFail(qPrintable(schema->error()), __FILE__, __LINE__);
        testpg::execSqliteScript(*schema, sql);
        const QString where = schema->connectionString();
        m_schemas[where] = std::move(schema);
        return where;
    }

    // What another program does to the store, and what is in it, through a connection of
    // its own.
    void execSql(const QString& where, const QString& sql)
    {
        if (m_onServer)
            testpg::execSqliteScript(*m_schemas.at(where), sql);
        else
            testsql::execSql(where, sql);
    }
    QVariant storedValue(const QString& where, const QString& sql)
    {
        return m_onServer ? testpg::storedValue(*m_schemas.at(where), sql) : testsql::storedValue(where, sql);
    }
    QString storedText(const QString& where, const QString& sql)
    {
        return m_onServer ? testpg::storedText(*m_schemas.at(where), sql) : testsql::storedText(where, sql);
    }
    // A connection of the data layer's own to the store, as another program would have.
    std::unique_ptr<plat::Connection> connect(const QString& where)
    {
        if (m_onServer) return plat::connectToServer(where);
        sqlite3* db = nullptr;
        sqlite3_open(where.toUtf8().constData(), &db);
        return std::make_unique<plat::SqliteConnection>(db, QFileInfo(where).absoluteFilePath());
    }
    testpg::Schema& schema(const QString& where) { return *m_schemas.at(where); }

    // Where the fixture is, as messages name it.
    QString location(const QString& where) const
    {
        return m_onServer ? plat::describeServer(where) : QFileInfo(where).absoluteFilePath();
    }
    void placeOn(plat::Dataset& ds, const QString& where) const
    {
        if (m_onServer)
            ds.setServer(where);
        else
            ds.setDatabaseFile(where);
    }
    void openTable(plat::Dataset& ds, const QString& where, const QString& table) const
    {
        placeOn(ds, where);
        ds.setTableName(table);
        ds.open();
    }
    QString folder() const { return m_dir.path(); }

private:
    const bool m_onServer = qEnvironmentVariable("COURSEWARE_TEST_STORE") == QLatin1String("postgresql");
    QTemporaryDir m_dir;
    int m_made = 0;
    std::map<QString, std::unique_ptr<testpg::Schema>> m_schemas;
};

} // namespace teststore
