#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <random>

struct sqlite3;

namespace plat {
class Connection;
}

// The demo register of the pharmacy program: groups, makers and medicines of our own
// making, the same every time. The benchmark fills its million-row register from here too.
namespace demoregister {

// About forty pharmacological groups and sixty makers; some makers' names are longer than
// the twenty characters the main grid shows of them.
const QStringList& groupNames();
const QStringList& makerNames();

struct Medicine
{
    QString nazvanie;          // "Парацетамол 500 мг, таблетки"
    QString latinskoenazvanie; // "Paracetamolum 500 mg, tabulettae"
    int gruppa = 0;            // 1-based row of groupNames()
    int proizvoditel = 0;      // 1-based row of makerNames()
    QDate dataizg;
    QDate srokgodnosti;
};

// Plausible medicines from a numbered series: the same number gives the same medicines.
class MedicineMaker
{
public:
    explicit MedicineMaker(quint32 series = 20080420);
    Medicine next();

private:
    std::mt19937 m_random;
};

// Writes the groups and makers, then count medicines, into the open register db (tables
// empty), all in one transaction. Throws plat::Error when SQLite refuses.
void fillRegister(sqlite3* db, int medicines, quint32 series = 20080420);
// The same rows into the register's tables on either store (a server's, say), a hundred
// medicines a statement, in one transaction. Throws plat::Error naming the store.
void fillRegister(plat::Connection& store, int medicines, quint32 series = 20080420);

// Lays out the demo folder: vuviza.mdb with the groups, makers and 2,000 medicines.
// An existing register is the pharmacist's and is left as it is (after checking it is
// one); a missing one is made whole in a temporary file and then put in place, so a
// half-written register never appears. Throws plat::Error naming the full path.
void writeRegister(const QString& folder, int medicines = 2000);

} // namespace demoregister
