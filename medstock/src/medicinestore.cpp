#include "medicinestore.h"

#include "app/error.h"
#include "data/connection.h"
#include "data/sqliteconnection.h"
#include "data/sqliteerror.h"
#include "data/storeconnection.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QVector>

#include <algorithm>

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
    {Medicines,
     {Id, medicine::Name, medicine::LatinName, medicine::Group, medicine::Expiry, medicine::Made,
      medicine::Maker}},
    {Groups, {Id, group::Name}},
    {Makers, {Id, maker::Name}},
};

// One connection for the length of a scope.
class Connection
{
public:
    Connection(const QString& path, int flags)
    {
        m_rc = sqlite3_open_v2(path.toUtf8().constData(), &m_db, flags, nullptr);
        if (m_rc == SQLITE_OK) plat::prepareStoreConnection(m_db, path);
    }
    ~Connection() { plat::closeStoreConnection(m_db); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    bool ok() const { return m_rc == SQLITE_OK; }
    sqlite3* get() const { return m_db; }

private:
    sqlite3* m_db = nullptr;
    int m_rc = SQLITE_OK;
};

// Each sort key with the name field it is made from.
const std::pair<QString, QString> SortKeys[] = {
    {medicine::Name, NameKey},
    {medicine::LatinName, LatinNameKey},
};

// "nazvanie_key = <key of nazvanie>, ...": every key computed from its row.
QString keyAssignments()
{
    QStringList assignments;
    for (const auto& [field, key] : SortKeys)
        assignments << QStringLiteral("%1 = %2").arg(key, sortKeyExpression(field));
    return assignments.join(QLatin1String(", "));
}

struct SchemaObject
{
    QString name;
    QString statement;
};

// The triggers and indexes that keep and serve the sort keys. IF NOT EXISTS lets a file
// that already has some of them be completed.
QVector<SchemaObject> sortKeyObjects()
{
    // The keys are set after the row is written, from the row itself, so the trigger does
    // not depend on which fields the writer gave.
    const QString setKeys =
        QStringLiteral("BEGIN UPDATE lekarstva SET %1 WHERE rowid = NEW.rowid; END").arg(keyAssignments());
    QVector<SchemaObject> objects{
        {QStringLiteral("lekarstva_keys_insert"),
         QStringLiteral("CREATE TRIGGER IF NOT EXISTS lekarstva_keys_insert AFTER INSERT ON lekarstva ") +
             setKeys},
        {QStringLiteral("lekarstva_keys_update"),
         QStringLiteral("CREATE TRIGGER IF NOT EXISTS lekarstva_keys_update"
                        " AFTER UPDATE OF nazvanie, latinskoenazvanie ON lekarstva ") +
             setKeys},
    };
    for (const auto& [field, key] : SortKeys) {
        const QString index = QStringLiteral("lekarstva_") + key;
        objects.append(
            {index, QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON lekarstva (%2)").arg(index, key)});
    }
    // A choice by group or maker is mostly read in name order: these give its rows already
    // sorted, without reading a row of the table (a million-row register's group went from
    // about 110 ms to 20 ms in the shell).
    for (const QString& choice : {medicine::Group, medicine::Maker}) {
        const QString index = QStringLiteral("lekarstva_%1_%2").arg(choice, NameKey);
        objects.append({index, QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON lekarstva (%2, %3)")
                                   .arg(index, choice, NameKey)});
    }
    return objects;
}

// The indexes of the other orders within a group or a maker: counting where a row stands
// in such an order, and reading the screen around it, then walks one range of an index
// instead of every row of the group (about 70 ms for a million-row register's group
// sorted by date, and as long in the shell, without them). And the Latin names in the
// order of the Russian ones: a Latin name searched for in the list sorted by name is the
// first entry of its range, where it took reading and sorting every medicine of that
// Latin name (35 ms for the 2,000 of one name).
QVector<SchemaObject> orderIndexObjects()
{
    QVector<SchemaObject> objects{
        {QStringLiteral("lekarstva_latinskoenazvanie_key_nazvanie_key"),
         QStringLiteral(
             "CREATE INDEX IF NOT EXISTS lekarstva_latinskoenazvanie_key_nazvanie_key ON lekarstva "
             "(latinskoenazvanie_key, nazvanie_key)")},
    };
    for (const QString& choice : {medicine::Group, medicine::Maker}) {
        for (const QString& order : {LatinNameKey, medicine::Made, medicine::Expiry}) {
            const QString index = QStringLiteral("lekarstva_%1_%2").arg(choice, order);
            objects.append({index, QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON lekarstva (%2, %3)")
                                       .arg(index, choice, order)});
        }
    }
    // The medicines past or near their expiry (a filter of the dates below a day) in the
    // other orders: counting where a row stands among them reads one range of an index
    // alone, where it looked up each row's date in the table (0.7 s at a million, most of
    // them expired, for the Latin names; 20 ms with these).
    for (const QString& order : {NameKey, LatinNameKey, medicine::Made}) {
        const QString index = QStringLiteral("lekarstva_%1_%2").arg(order, medicine::Expiry);
        objects.append({index, QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON lekarstva (%2, %3)")
                                   .arg(index, order, medicine::Expiry)});
    }
    return objects;
}

// The find index and the triggers that keep it (see FindIndex). They index the keys as
// sortKeyExpression makes them from the names, not the key columns: the keys' own trigger
// sets those after the row is written, and the index must be told exactly what it holds
// to take a row out again. A row's entry therefore follows its names whether or not its
// key columns were ever filled; a rebuild reads the key columns, which completeRegister
// fills first.
QVector<SchemaObject> findIndexObjects()
{
    const auto entry = [](const QString& row) {
        return QStringLiteral("%1.id, %2 || %4, %3 || %4")
            .arg(row, sortKeyExpression(row + QStringLiteral(".nazvanie")),
                 sortKeyExpression(row + QStringLiteral(".latinskoenazvanie")), FindIndexEnd);
    };
    const QString add =
        QStringLiteral("INSERT INTO lekarstva_find (rowid, nazvanie_key, latinskoenazvanie_key)"
                       " VALUES (%1);")
            .arg(entry(QStringLiteral("NEW")));
    const QString remove = QStringLiteral("INSERT INTO lekarstva_find (lekarstva_find, rowid, nazvanie_key,"
                                          " latinskoenazvanie_key) VALUES ('delete', %1);")
                               .arg(entry(QStringLiteral("OLD")));
    return {
        // What a rebuild reads and an integrity check compares with: the keys as the
        // triggers give them.
        {FindIndexText, QStringLiteral("CREATE VIEW IF NOT EXISTS lekarstva_find_text AS SELECT id,"
                                       " nazvanie_key || %1 AS nazvanie_key,"
                                       " latinskoenazvanie_key || %1 AS latinskoenazvanie_key FROM lekarstva")
                            .arg(FindIndexEnd)},
        {FindIndex, QStringLiteral("CREATE VIRTUAL TABLE IF NOT EXISTS lekarstva_find USING fts5("
                                   "nazvanie_key, latinskoenazvanie_key, content='lekarstva_find_text', "
                                   "content_rowid='id', tokenize='trigram')")},
        {QStringLiteral("lekarstva_find_insert"),
         QStringLiteral(
             "CREATE TRIGGER IF NOT EXISTS lekarstva_find_insert AFTER INSERT ON lekarstva BEGIN ") +
             add + QStringLiteral(" END")},
        {QStringLiteral("lekarstva_find_update"),
         QStringLiteral("CREATE TRIGGER IF NOT EXISTS lekarstva_find_update"
                        " AFTER UPDATE OF id, nazvanie, latinskoenazvanie ON lekarstva BEGIN ") +
             remove + QLatin1Char(' ') + add + QStringLiteral(" END")},
        {QStringLiteral("lekarstva_find_delete"),
         QStringLiteral(
             "CREATE TRIGGER IF NOT EXISTS lekarstva_find_delete AFTER DELETE ON lekarstva BEGIN ") +
             remove + QStringLiteral(" END")},
    };
}

// How many of objects the file has.
int countPresent(const Connection& db, const QVector<SchemaObject>& objects, const QString& full)
{
    QStringList names;
    for (const SchemaObject& object : objects)
        names << QLatin1Char('\'') + object.name + QLatin1Char('\'');
    sqlite3_stmt* stmt = nullptr;
    const QByteArray present = QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name IN (%1)")
                                   .arg(names.join(QLatin1Char(',')))
                                   .toUtf8();
    int found = -1;
    if (sqlite3_prepare_v2(db.get(), present.constData(), -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
        found = sqlite3_column_int(stmt, 0);
    sqlite3_finalize(stmt);
    if (found < 0)
        throw plat::Error(
            QStringLiteral("Не удалось открыть файл %1: %2.").arg(full, plat::sqliteReason(db.get())));
    return found;
}

// The fields of table in lower case; empty when there is no such table.
QSet<QString> columnsOf(const Connection& db, const QString& table, const QString& full)
{
    sqlite3_stmt* stmt = nullptr;
    const QByteArray sql = QStringLiteral("PRAGMA table_info(\"%1\")").arg(table).toUtf8();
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
    return present;
}

// A register from the Windows program is an Access file. Said as such, with what to do:
// SQLite would only call it "not a database". Access files name their engine at byte 4.
void refuseAccessFile(const QString& full)
{
    QFile file(full);
    if (!file.open(QIODevice::ReadOnly)) return; // SQLite says why it cannot be read
    const QByteArray head = file.read(20);
    const bool jet = head.mid(4, 15) == "Standard Jet DB";
    if (!jet && head.mid(4, 15) != "Standard ACE DB") return;
    throw plat::Error(
        QStringLiteral(
            "Файл %1 — база данных Microsoft Access (%2), а программа читает реестр лекарств только "
            "в формате SQLite.\n\nПеренесите таблицы lekarstva, gruppa и proizvoditel в базу SQLite "
            "(например, программой mdb-export из пакета mdbtools и программой sqlite3) и положите её "
            "на место этого файла под тем же именем, а прежний файл сохраните в другой папке.")
            .arg(full,
                 jet ? QStringLiteral("Jet, Access 97–2003") : QStringLiteral("ACE, Access 2007 и новее")));
}

} // namespace

QString caselessKey(const QString& text)
{
    // A letter with a case that the keys keep as it is: its other spellings have other keys.
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool folded = (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'А' && u <= u'я') ||
                            u == u'Ё' || u == u'ё';
        if (!folded && c.toLower() != c.toUpper()) return {};
    }
    return findKey(text);
}

QString findKey(const QString& text)
{
    // The same folds as sortKeyExpression below makes in SQL.
    QString key = text;
    for (QChar& c : key) {
        const char16_t u = c.unicode();
        if ((u >= u'A' && u <= u'Z') || (u >= u'А' && u <= u'Я'))
            c = QChar(u + (u <= u'Z' ? u'a' - u'A' : u'а' - u'А'));
        else if (u == u'Ё' || u == u'ё')
            c = QChar(u'е');
    }
    return key;
}

QString findIndexTermsStatement()
{
    // In temp: the file is not written to, and a file that can only be read has it too.
    return QStringLiteral("CREATE VIRTUAL TABLE IF NOT EXISTS temp.%1 USING fts5vocab(main, %2, 'row')")
        .arg(FindIndexTerms, FindIndex);
}

QString sortKeyExpression(const QString& text)
{
    // SQLite's lower() folds ASCII letters only (or follows ICU's locale where it is built
    // in), and a collation or function of our own would leave the file unreadable to the
    // plain shell: each capital is replaced in turn.
    QVector<std::pair<QString, QString>> folds;
    auto fold = [&folds](char16_t from, char16_t to) {
        folds.append({QString(QChar(from)), QString(QChar(to))});
    };
    for (char16_t c = u'A'; c <= u'Z'; ++c)
        fold(c, c + (u'a' - u'A'));
    for (char16_t c = u'А'; c <= u'Я'; ++c)
        fold(c, c + (u'а' - u'А'));
    // «ё» is sorted with «е», as in dictionaries.
    fold(u'Ё', u'е');
    fold(u'ё', u'е');

    // SQLite's parser takes about thirty nested calls, so the sixty replacements are made
    // in stages of nested subqueries, each passing its result on as sortkey_stage.
    constexpr int Stage = 15;
    QString stage;
    for (int from = 0; from < folds.size(); from += Stage) {
        QString sql = from == 0 ? text : QStringLiteral("sortkey_stage");
        for (int i = from; i < std::min<int>(from + Stage, int(folds.size())); ++i)
            sql = QStringLiteral("replace(%1, '%2', '%3')").arg(sql, folds[i].first, folds[i].second);
        stage = from == 0 ? QStringLiteral("SELECT %1 AS sortkey_stage").arg(sql)
                          : QStringLiteral("SELECT %1 AS sortkey_stage FROM (%2)").arg(sql, stage);
    }
    return QLatin1Char('(') + stage + QLatin1Char(')');
}

QStringList schemaStatements()
{
    QStringList statements{
        // The sizes in the declared types are for people reading the schema; the windows
        // keep names within them.
        QStringLiteral("CREATE TABLE gruppa (id INTEGER PRIMARY KEY AUTOINCREMENT, gruppa VARCHAR(255))"),
        QStringLiteral(
            "CREATE TABLE proizvoditel (id INTEGER PRIMARY KEY AUTOINCREMENT, proizvoditel VARCHAR(100))"),
        // Dates are ISO 8601 text ('2008-04-20'): they sort as dates and any tool reads them.
        QStringLiteral("CREATE TABLE lekarstva (id INTEGER PRIMARY KEY AUTOINCREMENT,"
                       " nazvanie VARCHAR(100), latinskoenazvanie VARCHAR(100), gruppa INTEGER,"
                       " srokgodnosti TEXT, dataizg TEXT, proizvoditel INTEGER,"
                       " nazvanie_key TEXT, latinskoenazvanie_key TEXT)"),
        // One index per sort, filter and search field; each also gives the rows of equal
        // value in id order, which is the order the program lists ties in.
        QStringLiteral("CREATE INDEX lekarstva_nazvanie ON lekarstva (nazvanie)"),
        QStringLiteral("CREATE INDEX lekarstva_latinskoenazvanie ON lekarstva (latinskoenazvanie)"),
        QStringLiteral("CREATE INDEX lekarstva_dataizg ON lekarstva (dataizg)"),
        QStringLiteral("CREATE INDEX lekarstva_srokgodnosti ON lekarstva (srokgodnosti)"),
        QStringLiteral("CREATE INDEX lekarstva_gruppa ON lekarstva (gruppa)"),
        QStringLiteral("CREATE INDEX lekarstva_proizvoditel ON lekarstva (proizvoditel)"),
    };
    for (const SchemaObject& object : sortKeyObjects() + orderIndexObjects() + findIndexObjects())
        statements << object.statement;
    return statements;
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
    refuseAccessFile(full);
    Connection db(full, SQLITE_OPEN_READWRITE);
    if (!db.ok())
        throw plat::Error(
            QStringLiteral("Не удалось открыть файл %1: %2.")
                .arg(full, db.get() ? plat::sqliteReason(db.get()) : QStringLiteral("нет памяти")));

    for (const TableColumns& required : RequiredColumns) {
        const QSet<QString> present = columnsOf(db, required.table, full);
        if (present.isEmpty())
            throw plat::Error(QStringLiteral("В файле %1 нет таблицы %2.").arg(full, required.table));
        for (const QString& column : required.columns) {
            if (!present.contains(column))
                throw plat::Error(
                    QStringLiteral("В файле %1 в таблице %2 нет поля %3.").arg(full, required.table, column));
        }
    }
}

bool checkServerStore(const QString& connectionString)
{
    const std::unique_ptr<plat::Connection> server = plat::connectToServer(connectionString);
    return checkServerStore(*server);
}

bool checkServerStore(plat::Connection& store)
{
    plat::Connection* server = &store;
    const QString where = server->location();
    const auto unreadable = [&] {
        return plat::Error(QStringLiteral("Не удалось прочитать таблицы реестра лекарств: %1: %2.")
                               .arg(where, server->reason()));
    };
    bool sortKeys = true;
    for (const TableColumns& required : RequiredColumns) {
        const std::optional<QString> table = server->findTable(required.table);
        if (!table) throw unreadable();
        if (table->isEmpty())
            throw plat::Error(QStringLiteral("На сервере нет таблицы %1 (%2). Таблицы реестра лекарств "
                                             "создаёт администратор сервера сценарием %3.")
                                  .arg(required.table, where, ServerSetup));
        const std::optional<QVector<plat::ColumnInfo>> columns = server->columns(*table);
        if (!columns) throw unreadable();
        QSet<QString> present;
        for (const plat::ColumnInfo& column : *columns)
            present.insert(column.name.toLower());
        // The row key may be kept apart from the fields; the windows still read it as id.
        present.insert(server->rowIdColumn(*table).toLower());
        for (const QString& column : required.columns) {
            if (!present.contains(column))
                throw plat::Error(QStringLiteral("На сервере (%1) в таблице %2 нет поля %3. Таблицы "
                                                 "реестра лекарств создаёт сценарий %4.")
                                      .arg(where, required.table, column, ServerSetup));
        }
        if (required.table == Medicines) {
            for (const auto& [field, key] : SortKeys)
                sortKeys = sortKeys && present.contains(key);
        }
    }
    return sortKeys;
}

int copyToServer(const QString& path, plat::Connection& server)
{
    const QString full = QFileInfo(path).absoluteFilePath();
    checkStore(full);
    checkServerStore(server);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(full.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        const QString reason = db ? plat::sqliteReason(db) : QStringLiteral("нет памяти");
        sqlite3_close(db);
        throw plat::Error(QStringLiteral("Не удалось открыть файл %1: %2.").arg(full, reason));
    }
    plat::SqliteConnection file(db, full);
    const QString nothing = QStringLiteral(" Ничего не скопировано.");
    const auto serverFailure = [&](const QString& what) {
        return plat::Error(QStringLiteral("%1 (%2): %3.").arg(what, server.location(), server.reason()) +
                           nothing);
    };
    const auto fileFailure = [&] {
        return plat::Error(QStringLiteral("Не удалось прочитать файл %1: %2.").arg(full, file.reason()) +
                           nothing);
    };
    const auto runs = [](plat::Query& q) {
        while (q.next()) {
        }
        return !q.failed();
    };

    if (!server.begin()) throw serverFailure(QStringLiteral("Не удалось начать запись на сервер"));
    int copied = 0;
    try {
        // No workstation writes meanwhile, and none may find half a register.
        plat::Query hold = server.query(
            QStringLiteral("LOCK TABLE %1, %2, %3 IN EXCLUSIVE MODE").arg(Medicines, Groups, Makers));
        if (!hold.ok() || !runs(hold))
            throw serverFailure(QStringLiteral("Не удалось занять таблицы реестра"));
        for (const QString& table : {Medicines, Groups, Makers}) {
            plat::Query count = server.query(QStringLiteral("SELECT count(*) FROM %1").arg(table));
            if (!count.ok() || !count.next())
                throw serverFailure(QStringLiteral("Не удалось прочитать реестр"));
            if (const qint64 present = count.int64(0); present > 0)
                throw plat::Error(QStringLiteral("Реестр лекарств на сервере (%1) уже не пуст (в таблице %2 "
                                                 "записей: %3): реестр из файла копируется только в пустой.")
                                      .arg(server.location(), table)
                                      .arg(present) +
                                  nothing);
        }
        // Each group and maker under the id the server gives it, by its id in the file.
        QHash<qint64, qint64> newIds[2];
        const std::pair<QString, QString> lists[] = {{Groups, group::Name}, {Makers, maker::Name}};
        for (int l = 0; l < 2; ++l) {
            const auto& [table, name] = lists[l];
            plat::Query rows =
                file.query(QStringLiteral("SELECT id, %1 FROM %2 ORDER BY id").arg(name, table));
            if (!rows.ok()) throw fileFailure();
            while (rows.next()) {
                plat::Query insert =
                    server.query(QStringLiteral("INSERT INTO %1 (%2) VALUES (?1)").arg(table, name) +
                                 server.returningRowId(Id));
                if (!insert.ok())
                    throw serverFailure(QStringLiteral("Не удалось записать таблицу %1").arg(table));
                insert.bind(1, rows.value(1));
                if (!runs(insert))
                    throw serverFailure(QStringLiteral("Не удалось записать таблицу %1").arg(table));
                newIds[l].insert(rows.int64(0), insert.insertedRowId());
            }
            if (rows.failed()) throw fileFailure();
        }
        // A key with no row in the file (a group deleted since) is kept as it is: the
        // medicine shows no group there either.
        const auto mapped = [](const QHash<qint64, qint64>& ids, const QVariant& key) {
            if (key.typeId() != QMetaType::LongLong) return key;
            return QVariant(ids.value(key.toLongLong(), key.toLongLong()));
        };
        using namespace medicine;
        plat::Query rows = file.query(QStringLiteral("SELECT %1, %2, %3, %4, %5, %6 FROM %7 ORDER BY id")
                                          .arg(Name, LatinName, Group, Maker, Made, Expiry, Medicines));
        if (!rows.ok()) throw fileFailure();
        const QString insertSql =
            QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5, %6, %7) VALUES (?1, ?2, ?3, ?4, ?5, ?6)")
                .arg(Medicines, Name, LatinName, Group, Maker, Made, Expiry);
        while (rows.next()) {
            plat::Query insert = server.query(insertSql);
            if (!insert.ok())
                throw serverFailure(QStringLiteral("Не удалось записать таблицу %1").arg(Medicines));
            insert.bind(1, rows.value(0));
            insert.bind(2, rows.value(1));
            insert.bind(3, mapped(newIds[0], rows.value(2)));
            insert.bind(4, mapped(newIds[1], rows.value(3)));
            insert.bind(5, rows.value(4));
            insert.bind(6, rows.value(5));
            if (!runs(insert))
                throw serverFailure(QStringLiteral("Не удалось скопировать лекарство %1 «%2»")
                                        .arg(copied + 1)
                                        .arg(rows.value(0).toString()));
            ++copied;
        }
        if (rows.failed()) throw fileFailure();
        if (!server.commit()) throw serverFailure(QStringLiteral("Не удалось сохранить реестр на сервере"));
    } catch (...) {
        server.rollback();
        throw;
    }
    return copied;
}

bool completeRegister(const QString& path)
{
    const QString full = QFileInfo(path).absoluteFilePath();
    Connection db(full, SQLITE_OPEN_READWRITE);
    if (!db.ok())
        throw plat::Error(
            QStringLiteral("Не удалось открыть файл %1: %2.")
                .arg(full, db.get() ? plat::sqliteReason(db.get()) : QStringLiteral("нет памяти")));
    const QVector<SchemaObject> objects = sortKeyObjects();
    const QVector<SchemaObject> orderIndexes = orderIndexObjects();
    const QVector<SchemaObject> findIndex = findIndexObjects();
    QSet<QString> columns;
    int found = 0;
    int indexesFound = 0;
    int findFound = 0;
    auto look = [&] {
        columns = columnsOf(db, Medicines, full);
        found = countPresent(db, objects, full);
        indexesFound = countPresent(db, orderIndexes, full);
        findFound = countPresent(db, findIndex, full);
    };
    auto hasColumns = [&] {
        return std::all_of(std::begin(SortKeys), std::end(SortKeys),
                           [&](const auto& sortKey) { return columns.contains(sortKey.second); });
    };
    auto failed = [&] {
        // Keep SQLite's reason before the rollback replaces it.
        const QString reason = plat::sqliteReason(db.get());
        sqlite3_exec(db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
        return plat::Error(QStringLiteral("Не удалось дополнить файл %1 ключами алфавитного порядка: %2. "
                                          "Файл оставлен как был.")
                               .arg(full, reason));
    };
    auto complete = [&] {
        return hasColumns() && found == objects.size() && indexesFound == orderIndexes.size() &&
               findFound == findIndex.size();
    };

    look();
    // Opening twice must not write twice: another copy of the program may be reading.
    if (complete()) return true;

    // A register that can only be read is shown in the order of its stored names; trying
    // would fail on the journal or the file and stop the pharmacist from reading it.
    const QFileInfo file(full);
    if (sqlite3_db_readonly(db.get(), "main") == 1 || !file.isWritable() ||
        !QFileInfo(file.absolutePath()).isWritable())
        return hasColumns();

    if (!hasColumns() || found != objects.size()) {
        if (sqlite3_exec(db.get(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) throw failed();
        try {
            look(); // another copy starting at the same time may have made the change meanwhile
        } catch (...) {
            sqlite3_exec(db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
        QString script;
        if (!hasColumns() || found != objects.size()) {
            for (const auto& [field, key] : SortKeys) {
                if (!columns.contains(key))
                    script += QStringLiteral("ALTER TABLE lekarstva ADD COLUMN %1 TEXT;").arg(key);
            }
            // Filled before the triggers exist, and again when a file lost its triggers: keys
            // written without them may be stale.
            script += QStringLiteral("UPDATE lekarstva SET %1;").arg(keyAssignments());
            for (const SchemaObject& object : objects)
                script += object.statement + QLatin1Char(';');
        }
        script += QStringLiteral("COMMIT;");
        if (sqlite3_exec(db.get(), script.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            throw failed();
    }

    if (indexesFound != orderIndexes.size()) {
        // Only speed depends on these: a file that cannot take them now (held by another
        // program, its disk full) opens without them, and the next start tries again.
        QString script = QStringLiteral("BEGIN IMMEDIATE;");
        for (const SchemaObject& object : orderIndexes)
            script += object.statement + QLatin1Char(';');
        script += QStringLiteral("COMMIT;");
        if (sqlite3_exec(db.get(), script.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            sqlite3_exec(db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    }

    if (findFound != findIndex.size()) {
        // The same: without it a part of a name is found by reading every key (some
        // hundreds of milliseconds at a million medicines, on the finder's own thread).
        // A table or trigger missing means the index may have missed writes: it is filled
        // afresh from the keys, which are complete by now. An index without its view was
        // made before the keys were indexed with their end, and is made again.
        QString script = QStringLiteral("BEGIN IMMEDIATE;");
        for (const SchemaObject& object : findIndex) {
            if (object.name == FindIndexText) continue;
            script += QStringLiteral("DROP %1 IF EXISTS %2;")
                          .arg(object.name == FindIndex ? QStringLiteral("TABLE") : QStringLiteral("TRIGGER"),
                               object.name);
        }
        for (const SchemaObject& object : findIndex)
            script += object.statement + QLatin1Char(';');
        script += FindIndexRebuild + QStringLiteral(";COMMIT;");
        if (sqlite3_exec(db.get(), script.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            sqlite3_exec(db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
    return true;
}

} // namespace medstore
