#pragma once

#include "data/dataset.h"

#include <QObject>
#include <QString>
#include <QVector>

// The register's connection: the database file the three tables live in. Opening checks
// the file holds every table and field the windows use, so a wrong file is reported once,
// with its full path, instead of field by field later.
struct RegisterConnection
{
    QString databaseFile; // as named, resolved against the current folder when opened
    bool connected = false;
    // Whether the file keeps the names' alphabetical sort keys; a register made before
    // them is given them when opened, unless it can only be read.
    bool sortKeys = false;

    QString fullPath() const;
    void open(); // throws plat::Error
};

// The register's data shared by every window: the connection and the three tables. The
// medicine table carries two lookup fields that turn the group and maker keys into names:
// MakerName (cut to 20 characters) and GroupName. Every control bound to a table shares its
// current row.
class MedicineData : public QObject
{
    Q_OBJECT
public:
    MedicineData();
    ~MedicineData() override;

    // The lookup fields of the medicine table: names shown, not stored.
    static const QString GroupName;
    static const QString MakerName;

    // Opens the connection, then the three tables. A missing register is reported with its
    // full path, with the offer to make an empty one there.
    void openRegister();

    // Throws the "register not open" error (naming the file) unless the tables are open;
    // commands call it first so a person learns why nothing happens.
    void requireOpen() const;

    // Settles a medicine row still being added or edited (the dialog was closed by its
    // close box): stores it when a field was changed, drops it otherwise.
    void settlePendingRow();

    // Makes current the first medicine, in the list's order, whose field (the Russian or
    // the Latin name) equals text with letter case ignored, looking among all
    // medicines: a filter that hides the row found is switched off. Returns false and
    // leaves the list as it was when there is none.
    bool findMedicine(const QString& field, const QString& text);

    // Why the register at path can be read but not changed (file or folder closed for
    // writing); empty when it can be changed.
    static QString readOnlyReason(const QString& path);

    const RegisterConnection& connection() const { return m_connection; }
    plat::Dataset* medicines() const { return m_medicines; }
    plat::Dataset* groups() const { return m_groups; }
    plat::Dataset* makers() const { return m_makers; }

private:
    // A pending medicine row that cannot be stored: the pharmacist may drop the change
    // (true) rather than meet the same failure at every later command.
    bool offerToDrop(const QString& reason);
    // A field being stored was changed by another copy since it was read: true writes
    // ours, false keeps theirs.
    bool askWhoseChangeStays(const QVector<plat::Dataset::Conflict>& conflicts);
    QString pendingMedicineName() const;

    RegisterConnection m_connection;
    plat::Dataset* m_medicines;
    plat::Dataset* m_groups;
    plat::Dataset* m_makers;
};
