#include "medicinefinder.h"

#include "medicinestore.h"

#include "app/error.h"
#include "data/connection.h"
#include "data/sqliteconnection.h"

#include <QMetaObject>

#include <algorithm>

#include <sqlite3.h>

namespace medfind {

namespace {

// The key of a name field, or where the store lacks the keys (a file made before them that
// can only be read), the key computed from the name for each row.
QString keyOf(const StoreAbilities& abilities, const QString& field, const QString& key)
{
    return abilities.sortKeys ? key : medstore::sortKeyExpression(field);
}

// The choice of a group or maker as a condition on parameter `param`; empty for none.
QString filterCondition(const FindRequest& request, int param)
{
    if (request.filterField.isEmpty()) return {};
    if (request.filterValue.isNull())
        return QStringLiteral(" AND %1 IS NULL").arg(plat::quoted(request.filterField));
    return QStringLiteral(" AND %1 = ?%2").arg(plat::quoted(request.filterField)).arg(param);
}

// A LIKE pattern that matches text anywhere, its own % _ and \ taken as themselves.
QString containsPattern(const QString& text)
{
    QString escaped;
    for (const QChar c : text) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

// Whether the group or maker chosen holds few enough medicines to read all their keys
// rather than look up each match of the index for its group.
bool chosenFew(plat::Connection& store, const FindRequest& request, qint64 fewMedicines)
{
    const bool binds = !request.filterValue.isNull();
    plat::Query count =
        store.query(QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM lekarstva WHERE 1 = 1%1 LIMIT %2)")
                        .arg(filterCondition(request, 1))
                        .arg(fewMedicines + 1));
    if (!count.ok()) return false;
    if (binds) count.bind(1, request.filterValue);
    return count.next() && count.int64(0) <= fewMedicines;
}

} // namespace

StoreAbilities abilitiesOf(plat::Connection& store)
{
    StoreAbilities abilities;
    const auto columns = store.columns(medstore::Medicines);
    if (!columns)
        throw plat::Error(QStringLiteral("Не удалось прочитать таблицу %1: %2: %3.")
                              .arg(medstore::Medicines, store.location(), store.reason()));
    for (const plat::ColumnInfo& column : *columns) {
        if (column.name.compare(medstore::NameKey, Qt::CaseInsensitive) == 0) abilities.sortKeys = true;
    }
    if (store.kind() != plat::Connection::Kind::SQLite) {
        // LIKE finds the same without the index, only slower.
        abilities.findIndex = true;
        return abilities;
    }
    plat::Query present = store.query(QStringLiteral(
        "SELECT count(*) FROM sqlite_master WHERE name IN ('lekarstva_find', 'lekarstva_find_insert', "
        "'lekarstva_find_update', 'lekarstva_find_delete')"));
    abilities.findIndex = abilities.sortKeys && present.ok() && present.next() && present.int64(0) == 4;
    return abilities;
}

FindResult findMedicines(plat::Connection& store, const StoreAbilities& abilities, const FindRequest& request)
{
    FindResult result;
    result.text = request.text;
    if (request.text.isEmpty()) return result;
    const QString key = medstore::findKey(request.text);
    const QString nameKey = keyOf(abilities, medstore::medicine::Name, medstore::NameKey);
    const QString latinKey = keyOf(abilities, medstore::medicine::LatinName, medstore::LatinNameKey);
    const bool sqlite = store.kind() == plat::Connection::Kind::SQLite;

    // ?1 the text, then the choice's value when it has one, then the limit.
    const bool filterBinds = !request.filterField.isEmpty() && !request.filterValue.isNull();
    const QString filter = filterCondition(request, 2);
    const int limitParam = filterBinds ? 3 : 2;
    QString sql;
    QVariant searched;
    // Trigrams are of characters, not of UTF-16 units.
    const bool trigrams = key.toUcs4().size() >= medstore::FindIndexShortest;
    if (sqlite && abilities.findIndex && trigrams &&
        !(!request.filterField.isEmpty() && chosenFew(store, request, abilities.readChoiceUpTo))) {
        // The index gives the matching rows in id order: the first ones are read and the
        // search stops there, however many match. A phrase of the trigrams is the text
        // itself, anywhere in either key.
        QString phrase = key;
        phrase.replace(QLatin1Char('"'), QLatin1String("\"\""));
        searched = QString(QLatin1Char('"') + phrase + QLatin1Char('"'));
        sql = QStringLiteral("SELECT lekarstva.id, nazvanie, latinskoenazvanie FROM lekarstva_find"
                             " CROSS JOIN lekarstva ON lekarstva.id = lekarstva_find.rowid"
                             " WHERE lekarstva_find MATCH ?1%1 ORDER BY lekarstva_find.rowid LIMIT ?%2")
                  .arg(filter)
                  .arg(limitParam);
    } else if (sqlite) {
        // One or two letters have no trigram: the keys are read in id order until enough
        // match, which for so short a text is mostly soon (up to some 400 ms at a million
        // medicines when none holds them). The same for the medicines of a group or maker
        // of not too many (chosenFew): reading their keys costs at most some 50 ms at
        // 20,000, where the index's matches, looked up one by one for their group, could
        // be a great part of the register none of which is in it.
        searched = key;
        sql = QStringLiteral("SELECT id, nazvanie, latinskoenazvanie FROM lekarstva"
                             " WHERE (instr(%1, ?1) > 0 OR instr(%2, ?1) > 0)%3 ORDER BY id LIMIT ?%4")
                  .arg(nameKey, latinKey, filter)
                  .arg(limitParam);
    } else {
        // The server's trigram index serves LIKE itself, from three characters; shorter
        // texts are read as in the file.
        searched = containsPattern(key);
        sql = QStringLiteral("SELECT id, nazvanie, latinskoenazvanie FROM lekarstva"
                             " WHERE (%1 LIKE ?1 OR %2 LIKE ?1)%3 ORDER BY id LIMIT ?%4")
                  .arg(nameKey, latinKey, filter)
                  .arg(limitParam);
    }
    plat::Query query = store.query(sql);
    const auto failure = [&] {
        return plat::Error(
            QStringLiteral("Не удалось найти лекарства по части названия «%1» (таблица %2, %3): %4.")
                .arg(request.text, medstore::Medicines, store.location(), store.reason()));
    };
    if (!query.ok()) throw failure();
    query.bind(1, searched);
    if (filterBinds) query.bind(2, request.filterValue);
    query.bindInt64(limitParam, FindLimit + 1);
    while (query.next()) {
        if (result.medicines.size() == FindLimit) {
            result.more = true;
            break;
        }
        result.medicines.append({query.int64(0), query.value(1).toString(), query.value(2).toString()});
    }
    if (query.failed() && !result.more) throw failure();
    // Listed as the grid sorts by name: by the key, then in id order.
    std::stable_sort(result.medicines.begin(), result.medicines.end(),
                     [](const FoundMedicine& a, const FoundMedicine& b) {
                         return medstore::findKey(a.name) < medstore::findKey(b.name);
                     });
    return result;
}

} // namespace medfind

MedicineFinder::MedicineFinder(const QString& path, const QString& server, QObject* parent)
    : QObject(parent), m_path(path), m_server(server)
{
    qRegisterMetaType<FindResult>();
}

MedicineFinder::~MedicineFinder()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
        if (void* db = m_sqlite.load()) sqlite3_interrupt(static_cast<sqlite3*>(db));
    }
    m_wake.notify_one();
    if (m_worker.joinable()) m_worker.join();
}

void MedicineFinder::find(const FindRequest& request)
{
    // The thread and its connection come with the first search: a pharmacist who never
    // types in the box costs neither.
    if (!m_worker.joinable()) m_worker = std::thread([this] { run(); });
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pending = request;
        ++m_asked;
        m_waiting = true;
        // The one running is of no use any more.
        if (m_running != 0)
            if (void* db = m_sqlite.load()) sqlite3_interrupt(static_cast<sqlite3*>(db));
    }
    m_wake.notify_one();
}

void MedicineFinder::cancel()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_asked;
    m_waiting = false;
    if (m_running != 0)
        if (void* db = m_sqlite.load()) sqlite3_interrupt(static_cast<sqlite3*>(db));
}

void MedicineFinder::run()
{
    std::unique_ptr<plat::Connection> store;
    medfind::StoreAbilities abilities;
    for (;;) {
        FindRequest request;
        quint64 number = 0;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_running = 0;
            m_wake.wait(lock, [this] { return m_stop || m_waiting; });
            if (m_stop) break;
            request = m_pending;
            number = m_asked;
            m_waiting = false;
            m_running = number;
        }
        const auto latest = [&] { return isLatest(number); };
        try {
            if (!store) {
                if (m_server.isEmpty()) {
                    // Opened for writing where it may be (it writes nothing), so that when it
                    // is the register's last connection to close it sets the file back from
                    // WAL, as every connection of the program does; a read-only file is read.
                    sqlite3* db = nullptr;
                    const QByteArray path = m_path.toUtf8();
                    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
                        sqlite3_close(db);
                        db = nullptr;
                    }
                    if (!db &&
                        sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
                        const QString reason =
                            db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("нет памяти");
                        sqlite3_close(db);
                        throw plat::Error(
                            QStringLiteral("Не удалось открыть файл %1: %2.").arg(m_path, reason));
                    }
                    auto file = std::make_unique<plat::SqliteConnection>(db, m_path);
                    file->prepareForStores();
                    store = std::move(file);
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_sqlite = db;
                } else {
                    store = plat::connectToServer(m_server);
                }
                abilities = medfind::abilitiesOf(*store);
            }
            FindResult result = medfind::findMedicines(*store, abilities, request);
            if (latest())
                QMetaObject::invokeMethod(
                    this,
                    [this, number, result] {
                        if (isLatest(number)) Q_EMIT found(result);
                    },
                    Qt::QueuedConnection);
        } catch (const plat::Error& error) {
            // An interrupted search fails too: only the latest one's failure is told.
            if (latest()) {
                const QString message = error.message();
                QMetaObject::invokeMethod(
                    this,
                    [this, number, message] {
                        if (isLatest(number)) Q_EMIT failed(message);
                    },
                    Qt::QueuedConnection);
            }
        }
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_sqlite = nullptr;
    }
    store.reset();
}

bool MedicineFinder::isLatest(quint64 number)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return number == m_asked;
}
