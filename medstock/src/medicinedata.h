#pragma once

#include "data/dataset.h"

#include <QObject>
#include <QString>
#include <QVector>

// The register's connection: the database file the three tables live in, or the server
// the folder's server.conf names. Opening checks the store holds every table and field the
// windows use, so a wrong file or server is reported once, naming it, instead of field by
// field later.
struct RegisterConnection
{
    QString databaseFile; // as named, resolved against the current folder when opened
    // The server's libpq connection string, from server.conf; empty for the file.
    QString server;
    bool connected = false;
    // Whether the store keeps the names' alphabetical sort keys; a register file made
    // before them is given them when opened, unless it can only be read.
    bool sortKeys = false;

    bool onServer() const { return !server.isEmpty(); }
    QString fullPath() const;
    // The file's full path, or "сервер host:port, база name", for messages.
    QString location() const;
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

    // Reads the folder's server.conf, opens the connection, then the three tables: on the
    // server server.conf names, or else in the register file. A missing file is reported
    // with its full path, with the offer to make an empty one there; a server is never
    // given tables (its administrator's set-up script makes them).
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
    // Why the register's tables on the server can be read but not changed (the login may
    // only read them); empty when they can be changed.
    QString readOnlyReasonOnServer() const;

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
    // server.conf's full path when the file was refused at start (its reason was shown).
    QString m_refusedSettings;
    plat::Dataset* m_medicines;
    plat::Dataset* m_groups;
    plat::Dataset* m_makers;
};
