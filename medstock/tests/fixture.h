#pragma once

#include "medicinelistwindow.h"

#include "app/messages.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <QVariantMap>
#include <memory>

class PharmacyProgram;
class QWidget;

namespace plat {
class Connection;
class Dataset;
} // namespace plat

// A pharmacy folder made for one test: the register written on demand, the program's
// windows created from it by start(). The register is vuviza.mdb, or with
// COURSEWARE_TEST_STORE=postgresql the same tables on the test server
// (COURSEWARE_TEST_SERVER), in a schema of the fixture's own that its server.conf leads the
// program to; a test about the file itself skips there (skipOnServer). Message boxes are answered by `answer`
// and recorded; modal windows are shown without waiting, so the test works them itself;
// the end of the run is recorded instead of ending the process.
class MedFixture
{
public:
    MedFixture();
    ~MedFixture();

    QString folder() const { return m_dir.path(); }
    QString registerPath() const;
    // Whether the tests run on the test server rather than a file.
    static bool onServer();
    // Where the register is, as the program's messages name it: the file's full path or
    // "сервер host:port, база name".
    QString registerLocation() const;

    // Groups 1 "Анальгетики", 2 "Антибиотики", 3 "Витамины", 4 "Вакцины" (no medicine);
    // makers 1 "Северфарм", 2 "Уральский химико-фармацевтический завод" (longer than 20
    // characters), 3 "Медиплант".
    static QStringList defaultGroups();
    static QStringList defaultMakers();
    // Six medicines, in id order:
    //   1 Парацетамол / Paracetamolum             group 1, maker 1, 2020-05-01 .. 2023-05-01
    //   2 Аспирин / Acidum acetylsalicylicum      group 1, maker 2, 2019-01-10 .. 2024-01-10
    //   3 Амоксициллин / Amoxicillinum            group 2, maker 3, 2021-03-15 .. 2023-03-15
    //   4 Витамин C / Acidum ascorbinicum         group 3, maker 2, 2018-11-20 .. 2025-11-20
    //   5 Ибупрофен / Ibuprofenum                 group 1, maker 3, 2022-07-07 .. 2022-12-31
    //   6 (blank) / Tinctura                      group 99 (none), no maker, no dates
    static QList<QVariantMap> defaultMedicines();

    // Writes the register (vuviza.mdb, or the server's tables made afresh by the set-up
    // script's SQL) with these rows.
    void writeRegister(const QList<QVariantMap>& medicines = defaultMedicines(),
                       const QStringList& groups = defaultGroups(),
                       const QStringList& makers = defaultMakers());

    // Writes vuviza.mdb as the program made it before the names had sort keys: the same
    // tables without the key columns, their triggers and indexes.
    void writeRegisterWithoutSortKeys(const QList<QVariantMap>& medicines = defaultMedicines());
    // The register file's bytes, to tell whether anything wrote to it.
    QByteArray registerBytes() const;

    // Creates the windows with the current directory set to the folder.
    void start();
    // Creates only the main window, with the current directory set to the folder; the
    // test starts the program itself (program().start()) as main() does.
    void create();
    // Ends the program (its windows go, its files are closed), staying out of the folder.
    void stop();
    // Ends the program and starts it again over the same folder, as a second run would.
    void restart();
    // The program start() made.
    PharmacyProgram& program() const { return *m_program; }
    // Its medicine table.
    plat::Dataset* medicines() const;
    // Runs a command of the main window's menu as a click on its item does.
    void chooseFromMenu(MedicineListWindow::Command command) const;

    // What an ordinary SQLite tool reads from the register now.
    QVariant stored(const QString& sql) const;
    QStringList storedColumn(const QString& sql) const;
    // Runs SQL on the register through a connection of its own, as another program would.
    void execute(const QString& sql) const;
    // A connection of its own to the register, as another program's (the tables made).
    std::unique_ptr<plat::Connection> connect() const;

    // The main grid's texts in one column (0 Russian name ... 5 maker), top to bottom.
    QStringList gridColumn(int column) const;
    // The Russian name in the current row of the medicine table.
    QString currentName() const;

    QList<plat::MessageRequest> boxes; // every box the program showed, in order
    QStringList messages() const;
    QMessageBox::StandardButton answer = QMessageBox::Yes; // how questions are answered
    bool ended = false;

private:
    void fillRegister(const QList<QVariantMap>& medicines, const QStringList& groups,
                      const QStringList& makers);

    // The server's tables made afresh in the fixture's schema, and server.conf written.
    void makeServerTables() const;

    QTemporaryDir m_dir;
    QString m_schema; // on the server
    QString m_previousDir;
    std::unique_ptr<PharmacyProgram> m_program;
};

// Types text into a widget as key presses, Cyrillic included.
void typeText(QWidget* widget, const QString& text);
