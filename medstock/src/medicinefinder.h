#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVector>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace plat {
class Connection;
}

// What the find-as-you-type box asks: the medicines whose Russian or Latin name holds text
// anywhere, letter case ignored («ё» as «е»), among those the list shows (its choice of a
// group or a maker, when one is on).
struct FindRequest
{
    QString text;
    QString filterField; // empty when the list shows every medicine
    QVariant filterValue;
};

struct FoundMedicine
{
    qint64 id = 0;
    QString name;
    QString latinName;
};

struct FindResult
{
    QString text; // the text found
    // The first matches in the order they were entered (id), at most FindLimit, then
    // sorted by the Russian name as the list sorts it.
    QVector<FoundMedicine> medicines;
    bool more = false; // more medicines match than are given
};
Q_DECLARE_METATYPE(FindResult)

namespace medfind {

// The most medicines the box lists: a part of a name typed so far may be in half the
// register, and reading every match would take longer than the next key press.
constexpr int FindLimit = 100;

// How the store can be searched: whether the names have their sort keys and the store its
// find index (medstore::FindIndex in the file, pharmacy.sql's lekarstva_find on a server).
struct StoreAbilities
{
    bool sortKeys = false;
    bool findIndex = false;
    // And the index that finds one or two characters: the file's find index with the
    // names' ends (and its vocabulary made on this connection), the server's
    // lekarstva_find_short.
    bool shortIndex = false;
    // A group or maker of up to this many medicines is searched by reading their keys, a
    // larger one through the index (in the file; the server's planner chooses itself).
    qint64 readChoiceUpTo = 50000;
    // A text of one or two characters is looked for among this many of the first medicines
    // (some 10 ms at most) before the index is asked: one that many names hold is found
    // there at once, where the index would take long over it (the file's counts each of
    // its trigrams over the rows holding it, the server's reads every row holding it).
    int firstRead = 20000;
};
StoreAbilities abilitiesOf(plat::Connection& store);

// Runs the request on store. Throws plat::Error naming the store when it fails.
FindResult findMedicines(plat::Connection& store, const StoreAbilities& abilities,
                         const FindRequest& request);

} // namespace medfind

// Finds as the person types, on a thread and a connection of its own, so typing never
// waits for the store: only the latest request is run (one asked for while another runs
// cuts that one short where the store allows it), and results of an older one are dropped.
class MedicineFinder : public QObject
{
    Q_OBJECT
public:
    // server is the libpq connection string, or empty for the register file at path.
    MedicineFinder(const QString& path, const QString& server, QObject* parent = nullptr);
    ~MedicineFinder() override;

    void find(const FindRequest& request);
    // Drops what was asked and not yet answered.
    void cancel();

Q_SIGNALS:
    void found(const FindResult& result);
    void failed(const QString& message);

private:
    void run();
    bool isLatest(quint64 number);

    const QString m_path;
    const QString m_server;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    FindRequest m_pending;
    quint64 m_asked = 0;   // requests made, the latest's number
    quint64 m_running = 0; // the number of the one running
    bool m_waiting = false;
    bool m_stop = false;
    std::atomic<void*> m_sqlite{nullptr}; // the worker's SQLite handle, to interrupt
    std::thread m_worker;
};
