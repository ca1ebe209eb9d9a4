#pragma once

// Dataset's own types, shared by the files of its implementation; not for other code.

#include "data/connection.h"
#include "data/dataset.h"

#include <QHash>
#include <QString>
#include <QVector>

#include <functional>

namespace plat {

struct Dataset::OrderKey
{
    QVector<QVariant> values; // the row's sort fields, as stored (an empty text is no NULL)
    qint64 rowId = -1;
};

// One disjoint piece of "the rows before (or after) a row": a condition on the sort
// fields whose parameters are the row's sort values (by index) or its rowid (-1).
struct Dataset::OrderPart
{
    QString condition;
    QVector<int> binds;
};

struct Dataset::Lookup
{
    LookupField field;
    // Key (as keyText) to the result, read whole from the lookup dataset on first use and
    // read again after that dataset's rows or values change.
    QHash<QString, QString> results;
    bool loaded = false;
};

// The statement post() stores the pending row with.
struct Dataset::RowWrite
{
    QString sql;              // empty when an edit changed no field
    QVector<QVariant> values; // ?1, ?2, ...; an update binds the rowid after them
    bool inserting = false;
    // A change to a sort or filter field can move the row or take it out of the dataset.
    bool movesRow = false;
};

// One write, stored whole or not at all. SQLite takes the write lock at once, so a file
// held by another program fails at the start, before any change. A transaction left
// uncommitted (an exception on the way) is rolled back.
class Dataset::Transaction
{
public:
    // failure begins the message of every error the transaction throws.
    Transaction(const Dataset& dataset, const QString& failure);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    struct Written
    {
        qint64 lastInsertRowId = -1;
        int changes = 0;
    };
    enum class Write { Insert, Update, Delete };
    // Runs sql with the parameters bind gives it, then commits; a refusal of either rolls
    // back and throws with the store's reason. rowId is the row an update or delete changes
    // (an insert's is the store's), named in the courseware.store line once the commit holds.
    Written writeAndCommit(Write kind, qint64 rowId, const QString& sql,
                           const std::function<void(Query&)>& bind);
    void rollback();

private:
    const Dataset& m_dataset;
    const QString m_failure;
    bool m_open = false;
};

} // namespace plat
