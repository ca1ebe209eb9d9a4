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

// Listed as the grid sorts by name: by the key, then in id order.
FindResult sorted(FindResult& result)
{
    std::stable_sort(result.medicines.begin(), result.medicines.end(),
                     [](const FoundMedicine& a, const FoundMedicine& b) {
                         return medstore::findKey(a.name) < medstore::findKey(b.name);
                     });
    return result;
}

// The most trigrams beginning with a text of one or two characters the file's index is
// asked for: a text beginning more is common enough to be read for.
constexpr int MostTrigrams = 300;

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
        // LIKE finds the same without the trigram index, only slower; a server set up
        // before the index of characters and pairs is read as the file is without it.
        abilities.findIndex = true;
        plat::Query present =
            store.query(QStringLiteral("SELECT to_regclass('lekarstva_find_short') IS NOT NULL"));
        abilities.shortIndex = present.ok() && present.next() && present.value(0).toBool();
        return abilities;
    }
    plat::Query present = store.query(QStringLiteral(
        "SELECT count(*), count(*) FILTER (WHERE name = 'lekarstva_find_text') FROM sqlite_master WHERE name IN "
        "('lekarstva_find', 'lekarstva_find_insert', 'lekarstva_find_update', 'lekarstva_find_delete', "
        "'lekarstva_find_text')"));
    if (!abilities.sortKeys || !present.ok() || !present.next()) return abilities;
    // An index made before the keys were indexed with their end finds three characters
    // and more; one or two are looked for in the keys (a file that can only be read keeps
    // the index it has).
    const qint64 found = present.int64(0);
    const bool withEnds = present.int64(1) == 1;
    abilities.findIndex = found - (withEnds ? 1 : 0) == 4;
    abilities.shortIndex = abilities.findIndex && withEnds && store.exec(medstore::findIndexTermsStatement());
    return abilities;
}

namespace {

// What one search needs to know besides its request.
struct Search
{
    plat::Connection& store;
    const FindRequest& request;
    FindResult& result;

    // Runs sql, whose ?1 is bound to searched, then the choice's value when it has one,
    // then the limit, the medicines it gives becoming the result. Returns how many it gave.
    int read(const QString& sql, const QVariant& searched)
    {
        int param = 2;
        plat::Query query = store.query(sql);
        if (!query.ok()) throw failure();
        query.bind(1, searched);
        if (filterBinds()) query.bind(param++, request.filterValue);
        query.bindInt64(param, FindLimit + 1);
        result.medicines.clear();
        result.more = false;
        while (query.next()) {
            if (result.medicines.size() == FindLimit) {
                result.more = true;
                break;
            }
            result.medicines.append({query.int64(0), query.value(1).toString(), query.value(2).toString()});
        }
        if (query.failed() && !result.more) throw failure();
        return int(result.medicines.size()) + (result.more ? 1 : 0);
    }

    // The condition of the choice and the limit's parameter, after ?1.
    QString filter() const { return filterCondition(request, 2); }
    QString limit() const { return filterBinds() ? QStringLiteral("?3") : QStringLiteral("?2"); }
    bool filterBinds() const { return !request.filterField.isEmpty() && !request.filterValue.isNull(); }

    plat::Error failure() const
    {
        return plat::Error(
            QStringLiteral("Не удалось найти лекарства по части названия «%1» (таблица %2, %3): %4.")
                .arg(request.text, medstore::Medicines, store.location(), store.reason()));
    }
};

// The phrase that an FTS5 query reads as text itself: its trigrams, in their order.
QString ftsPhrase(const QString& text)
{
    QString phrase = text;
    phrase.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + phrase + QLatin1Char('"');
}

// The trigrams of the find index that begin with key (one or two characters), up to
// most + 1 of them: the key is in a name wherever one of them is (each name indexed with
// two characters after it, so every character begins a trigram).
QStringList trigramsBeginning(Search& search, const QString& key, int most)
{
    // The index holds its trigrams in lower case, every letter folded (where the keys fold
    // Latin and Russian ones only). They compare by their UTF-8, as code points: those
    // beginning with the text lie between it and it followed by the highest code point twice.
    const QString first = key.toLower();
    const char32_t highest = 0x10FFFF;
    const QString last = first + QString::fromUcs4(&highest, 1) + QString::fromUcs4(&highest, 1);
    plat::Query terms = search.store.query(
        QStringLiteral("SELECT term FROM temp.%1 WHERE term >= ?1 AND term <= ?2 LIMIT ?3")
            .arg(medstore::FindIndexTerms));
    if (!terms.ok()) throw search.failure();
    terms.bind(1, first);
    terms.bind(2, last);
    terms.bindInt64(3, most + 1);
    QStringList found;
    while (terms.next())
        found << terms.value(0).toString();
    if (terms.failed()) throw search.failure();
    return found;
}

} // namespace

FindResult findMedicines(plat::Connection& store, const StoreAbilities& abilities, const FindRequest& request)
{
    FindResult result;
    result.text = request.text;
    // The index's end of a name is not a part of it.
    QString key = medstore::findKey(request.text);
    key.remove(QChar(1));
    if (key.isEmpty()) return result;
    const QString nameKey = keyOf(abilities, medstore::medicine::Name, medstore::NameKey);
    const QString latinKey = keyOf(abilities, medstore::medicine::LatinName, medstore::LatinNameKey);
    const bool sqlite = store.kind() == plat::Connection::Kind::SQLite;
    // Trigrams are of characters, not of UTF-16 units.
    const bool trigrams = key.toUcs4().size() >= medstore::FindIndexShortest;
    Search search{store, request, result};

    // Reading the keys in id order until enough match: the way for a group or maker of not
    // too many medicines (reading their keys costs at most some 50 ms at 20,000, where the
    // index's matches, looked up one by one for their group, could be a great part of the
    // register none of which is in it), and for a store without the index. within is a
    // further condition on the rows read.
    const auto readKeys = [&](const QString& within) {
        if (sqlite)
            return search.read(QStringLiteral("SELECT id, nazvanie, latinskoenazvanie FROM lekarstva"
                                              " WHERE (instr(%1, ?1) > 0 OR instr(%2, ?1) > 0)%3%4"
                                              " ORDER BY id LIMIT %5")
                                   .arg(nameKey, latinKey, within, search.filter(), search.limit()),
                               key);
        return search.read(QStringLiteral("SELECT id, nazvanie, latinskoenazvanie FROM lekarstva"
                                          " WHERE (%1 LIKE ?1 OR %2 LIKE ?1)%3%4 ORDER BY id LIMIT %5")
                               .arg(nameKey, latinKey, within, search.filter(), search.limit()),
                           containsPattern(key));
    };
    // The file's index gives the matching rows in id order: the first ones are read and
    // the search stops there, however many match.
    const auto readIndex = [&](const QString& match) {
        return search.read(QStringLiteral("SELECT lekarstva.id, nazvanie, latinskoenazvanie FROM lekarstva_find"
                                          " CROSS JOIN lekarstva ON lekarstva.id = lekarstva_find.rowid"
                                          " WHERE lekarstva_find MATCH ?1%1 ORDER BY lekarstva_find.rowid"
                                          " LIMIT %2")
                               .arg(search.filter(), search.limit()),
                           match);
    };
    // The file's trigram index from three characters; one or two through the file's index
    // of the names' ends or the server's of their parts. (From three characters the
    // server's trigram index serves the reading of the keys by LIKE itself.)
    const bool throughIndex = trigrams ? sqlite && abilities.findIndex : abilities.shortIndex;
    if (!throughIndex || (!request.filterField.isEmpty() && chosenFew(store, request, abilities.readChoiceUpTo))) {
        // In the file without the index, up to some 400 ms at a million medicines when
        // none holds the text.
        readKeys({});
    } else if (trigrams) {
        // A phrase of the trigrams is the text itself, anywhere in either key.
        readIndex(ftsPhrase(key));
    } else {
        // One or two characters. A text that many names hold is found among the first
        // medicines at once: they are read in id order up to the id of the first one not
        // read, a constant the store works out first. One that few or none hold is found
        // through the index: the medicines with a trigram it begins in the file, with it
        // among their characters and pairs on a server.
        const QString firstOnes =
            QStringLiteral(" AND id < coalesce((SELECT id FROM lekarstva ORDER BY id LIMIT 1 OFFSET %1),"
                           " 9223372036854775807)")
                .arg(std::max(abilities.firstRead, 0));
        if (readKeys(firstOnes) > FindLimit) return sorted(result);
        if (sqlite) {
            const QStringList begun = trigramsBeginning(search, key, MostTrigrams);
            if (begun.isEmpty()) {
                result.medicines.clear();
                result.more = false;
            } else if (begun.size() > MostTrigrams) {
                readKeys({});
            } else {
                QStringList any;
                for (const QString& trigram : begun)
                    any << ftsPhrase(trigram);
                readIndex(any.join(QLatin1String(" OR ")));
            }
        } else {
            // Every match is taken from the index before the first are chosen: asked for
            // the first in id order at once, the planner would rather work the parts out
            // for each row in id order, hoping to meet enough soon, and for a text no name
            // holds read them all (over 30 seconds at a million).
            search.read(QStringLiteral("WITH found AS MATERIALIZED (SELECT id, nazvanie, latinskoenazvanie"
                                       " FROM lekarstva WHERE lekarstva_find_parts(nazvanie_key,"
                                       " latinskoenazvanie_key) @> ARRAY[CAST(?1 AS text)]%1)"
                                       " SELECT id, nazvanie, latinskoenazvanie FROM found ORDER BY id LIMIT %2")
                            .arg(search.filter(), search.limit()),
                        key);
        }
    }
    return sorted(result);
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
