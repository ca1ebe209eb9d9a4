/*
 * Gives each test a register of its own, runs the program on it and reads back what was stored.
 * The register is either an SQLite file in the fixture's folder or a PostgreSQL schema, as the
 * environment chooses, and most methods branch on onServer(). A test writes the register first,
 * then calls start(), or create() to have the program without its set-up. Hooks stand in for
 * message boxes, modal windows and the end of the program, so that nothing waits for a person. The
 * reading and writing helpers open their own connections, so they see what has reached the store
 * and not what the program holds in memory.
 */
#include "fixture.h"

#include "medicinedata.h"
#include "medicinelistwindow.h"
#include "medicinestore.h"
#include "program.h"

#include "app/application.h"
#include "app/error.h"
#include "app/form.h"
#include "app/placement.h"
#include "data/connection.h"
#include "data/dataset.h"
#include "data/dbgrid.h"
#include "data/sqliteconnection.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QtTest>

#include <sqlite3.h>

namespace {

// The caller closes the handle. SQLite creates a missing file here instead of failing:
// writeRegisterWithoutSortKeys() relies on that, while the readers need a register written
// beforehand. The timeout lets a call wait up to five seconds for a lock that the program under
// test holds.
sqlite3* openRegister(const QString& path)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK) qFatal("cannot open %s", qPrintable(path));
    sqlite3_busy_timeout(db, 5000);
    return db;
}

// Parameters count from 1. Values that are neither null nor integers are stored as text, dates
// included. SQLITE_TRANSIENT makes SQLite copy the bytes at once, which it must, because the
// temporary from toUtf8() is gone when the statement ends.
void bind(sqlite3_stmt* st, int i, const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        sqlite3_bind_null(st, i);
    else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
        sqlite3_bind_int64(st, i, v.toLongLong());
    else
        sqlite3_bind_text(st, i, v.toString().toUtf8().constData(), -1, SQLITE_TRANSIENT);
}

QString testServer()
{
    return qEnvironmentVariable("COURSEWARE_TEST_SERVER");
}

QString readSource(const QString& relative)
{
    QFile file(QStringLiteral(COURSEWARE_SOURCE_DIR "/") + relative);
    if (!file.open(QIODevice::ReadOnly)) qFatal("cannot read %s", qPrintable(file.fileName()));
    return QString::fromUtf8(file.readAll());
}

// Whatever a test runs on the server: a refusal is the test's failure, with the reason.
void run(plat::Connection& server, const QString& sql)
{
    if (!server.exec(sql)) qFatal("%s: %s", qPrintable(sql.left(200)), qPrintable(server.reason()));
}

} // namespace

// Just the exact value "postgresql" selects the server; any other value, or none, means the file.
bool MedFixture::onServer()
{
    return qEnvironmentVariable("COURSEWARE_TEST_STORE") == QLatin1String("postgresql");
}

MedFixture::MedFixture()
{
    if (onServer()) {
        if (testServer().isEmpty()) qFatal("COURSEWARE_TEST_STORE=postgresql without COURSEWARE_TEST_SERVER");
        // A schema per fixture, named after the process (tests run side by side). Every
        // connection of this process and its children lands in it: libpq adds PGOPTIONS to
        // each, so the program's server.conf names only the server, as a pharmacy's does.
        static int fixtures = 0;
        // In process 4711 the first fixture gets medstock_4711_1 and the second medstock_4711_2.
        // Lower-case letters, digits and underscores need no quoting, which is why the name can go
        // bare into the SQL and into PGOPTIONS.
        m_schema = QStringLiteral("medstock_%1_%2").arg(QCoreApplication::applicationPid()).arg(++fixtures);
        qputenv("PGOPTIONS", QStringLiteral("-c search_path=%1").arg(m_schema).toUtf8());
    }
    // Records the box and answers at once: with `answer` when the box offers that button,
    // otherwise with Ok. A test that wants another answer sets it before the step that asks.
    plat::setMessageHook([this](const plat::MessageRequest& r) {
        boxes << r;
        return r.buttons.testFlag(answer) ? answer : QMessageBox::Ok;
    });
    // Shows the window and returns immediately, with no nested event loop, so the test itself can
    // go on to fill in and close the window.
    plat::setModalHook([](plat::Form* form) { form->show(); });
    plat::setEndProgramHook([this] { ended = true; });
}

// The program goes first, while the hooks still catch what it may report and before its schema is
// dropped. The hooks for messages and for the program's end hold `this`, so they must be cleared
// before the fixture is gone.
MedFixture::~MedFixture()
{
    if (m_program) {
        m_program.reset();
        QDir::setCurrent(m_previousDir);
    }
    plat::setMessageHook({});
    plat::setModalHook({});
    plat::setEndProgramHook({});
    if (!m_schema.isEmpty()) {
        try {
            std::unique_ptr<plat::Connection> server = plat::connectToServer(testServer());
            server->exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(m_schema));
        } catch (const plat::Error& e) {
            // Failing to reach the server for the clean-up gives a warning only: an exception
            // leaving a destructor would end the whole test process.
            qWarning().noquote() << e.message();
        }
    }
}

QString MedFixture::registerLocation() const
{
    return onServer() ? plat::describeServer(testServer()) : registerPath();
}

std::unique_ptr<plat::Connection> MedFixture::connect() const
{
    if (onServer()) return plat::connectToServer(testServer());
    sqlite3* db = openRegister(registerPath());
    return std::make_unique<plat::SqliteConnection>(db, registerPath());
}

// Dropping the schema first lets a test write its register more than once and start from empty
// tables each time. The scripts run on the one connection whose search_path was just set.
void MedFixture::makeServerTables() const
{
    std::unique_ptr<plat::Connection> server = plat::connectToServer(testServer());
    run(*server, QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE; CREATE SCHEMA %1; SET search_path = %1")
                     .arg(m_schema));
    // What scripts/setup-server.sh --pharmacy loads.
    run(*server, readSource(QStringLiteral("platform/data/server/common.sql")));
    run(*server, readSource(QStringLiteral("medstock/server/pharmacy.sql")));
    // The server as the set-up script tells the pharmacy to write it.
    QFile conf(QDir(m_dir.path()).filePath(QStringLiteral("server.conf")));
    if (!conf.open(QIODevice::WriteOnly)) qFatal("cannot write server.conf");
    // Splits "host=db port=5433" into the lines "host = db" and "port = 5433". The cut is at the
    // first equals sign, so a value may contain more of them, but it must not contain a space.
    for (const QString& setting : testServer().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const int eq = int(setting.indexOf(QLatin1Char('=')));
        conf.write(QStringLiteral("%1 = %2\n").arg(setting.left(eq), setting.mid(eq + 1)).toUtf8());
    }
}

QString MedFixture::registerPath() const
{
    return QDir(m_dir.path()).filePath(medstore::FileName);
}

// The order matters: rows are numbered from 1 as they are inserted, and defaultMedicines() refers
// to them by number, so 1 is «Анальгетики». No default medicine belongs to the fourth group.
QStringList MedFixture::defaultGroups()
{
    return {"Анальгетики", "Антибиотики", "Витамины", "Вакцины"};
}

// Numbered from 1 in this order, like the groups. The second name is longer than the 20 characters
// the grid shows, so the cut and the whole name differ for it.
QStringList MedFixture::defaultMakers()
{
    return {"Северфарм", "Уральский химико-фармацевтический завод", "Медиплант"};
}

// Group and maker are row numbers: «Аспирин» with 1 and 2 is in «Анальгетики», made by the second
// maker. The last row covers the gaps: no name, maker or dates, and a group 99 that does not
// exist. Adding or reordering groups or makers changes what these numbers mean.
QList<QVariantMap> MedFixture::defaultMedicines()
{
    auto row = [](QVariant name, QVariant latin, QVariant group, QVariant maker, QVariant made,
                  QVariant expires) {
        return QVariantMap{{"nazvanie", name}, {"latinskoenazvanie", latin},
                           {"gruppa", group},  {"proizvoditel", maker},
                           {"dataizg", made},  {"srokgodnosti", expires}};
    };
    return {
        row("Парацетамол", "Paracetamolum", 1, 1, "2020-05-01", "2023-05-01"),
        row("Аспирин", "Acidum acetylsalicylicum", 1, 2, "2019-01-10", "2024-01-10"),
        row("Амоксициллин", "Amoxicillinum", 2, 3, "2021-03-15", "2023-03-15"),
        row("Витамин C", "Acidum ascorbinicum", 3, 2, "2018-11-20", "2025-11-20"),
        row("Ибупрофен", "Ibuprofenum", 1, 3, "2022-07-07", "2022-12-31"),
        row(QVariant(), "Tinctura", 99, QVariant(), QVariant(), QVariant()),
    };
}

void MedFixture::writeRegister(const QList<QVariantMap>& medicines, const QStringList& groups,
                               const QStringList& makers)
{
    if (onServer()) {
        makeServerTables();
        fillRegister(medicines, groups, makers);
        return;
    }
    // createEmptyStore() throws when the file exists, so an earlier register has to go first. On
    // the first call there is nothing to remove, and the result is ignored.
    QFile::remove(registerPath());
    medstore::createEmptyStore(registerPath());
    fillRegister(medicines, groups, makers);
}

// Builds the older form of the file by hand, because createEmptyStore() would make the current
// one: there are no key columns, no triggers and no find index, just one index per field. This is
// the kind of file that medstore::completeRegister() brings up to date.
void MedFixture::writeRegisterWithoutSortKeys(const QList<QVariantMap>& medicines)
{
    if (onServer()) qFatal("a register without sort keys is a file's");
    QFile::remove(registerPath());
    sqlite3* db = openRegister(registerPath());
    const char* schema =
        "CREATE TABLE gruppa (id INTEGER PRIMARY KEY AUTOINCREMENT, gruppa VARCHAR(255));"
        "CREATE TABLE proizvoditel (id INTEGER PRIMARY KEY AUTOINCREMENT, proizvoditel VARCHAR(100));"
        "CREATE TABLE lekarstva (id INTEGER PRIMARY KEY AUTOINCREMENT, nazvanie VARCHAR(100),"
        " latinskoenazvanie VARCHAR(100), gruppa INTEGER, srokgodnosti TEXT, dataizg TEXT, proizvoditel "
        "INTEGER);"
        "CREATE INDEX lekarstva_nazvanie ON lekarstva (nazvanie);"
        "CREATE INDEX lekarstva_latinskoenazvanie ON lekarstva (latinskoenazvanie);"
        "CREATE INDEX lekarstva_dataizg ON lekarstva (dataizg);"
        "CREATE INDEX lekarstva_srokgodnosti ON lekarstva (srokgodnosti);"
        "CREATE INDEX lekarstva_gruppa ON lekarstva (gruppa);"
        "CREATE INDEX lekarstva_proizvoditel ON lekarstva (proizvoditel);";
    if (sqlite3_exec(db, schema, nullptr, nullptr, nullptr) != SQLITE_OK) qFatal("%s", sqlite3_errmsg(db));
    sqlite3_close(db);
    fillRegister(medicines, defaultGroups(), defaultMakers());
}

// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray MedFixture::registerBytes() const
{
    QFile file(registerPath());
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

// Expects the tables to exist and to be empty, so that the groups and makers get the numbers the
// medicines refer to. A failing statement ends the test process with the database's reason.
void MedFixture::fillRegister(const QList<QVariantMap>& medicines, const QStringList& groups,
                              const QStringList& makers)
{
    if (onServer()) {
        std::unique_ptr<plat::Connection> server = connect();
        auto insert = [&](const QString& sql, const QVariantList& values) {
            plat::Query q = server->query(sql);
            if (!q.ok()) qFatal("%s: %s", qPrintable(sql), qPrintable(server->reason()));
            for (int i = 0; i < values.size(); ++i)
                q.bind(i + 1, plat::normalised(values[i]));
            // An INSERT gives no rows to read, but next() has to be called to carry it through. It
            // returns false both at the end and on an error, so failed() is asked afterwards.
            while (q.next()) {
            }
            if (q.failed()) qFatal("%s: %s", qPrintable(sql), qPrintable(server->reason()));
        };
        for (const QString& g : groups)
            insert(QStringLiteral("INSERT INTO gruppa (gruppa) VALUES (?1)"), {g});
        for (const QString& m : makers)
            insert(QStringLiteral("INSERT INTO proizvoditel (proizvoditel) VALUES (?1)"), {m});
        for (const QVariantMap& m : medicines)
            insert(QStringLiteral("INSERT INTO lekarstva (nazvanie, latinskoenazvanie, gruppa, proizvoditel, "
                                  "dataizg, srokgodnosti) VALUES (?1, ?2, ?3, ?4, ?5, ?6)"),
                   {m.value("nazvanie"), m.value("latinskoenazvanie"), m.value("gruppa"),
                    m.value("proizvoditel"), m.value("dataizg"), m.value("srokgodnosti")});
        return;
    }
    sqlite3* db = openRegister(registerPath());
    // One transaction for all the rows spares SQLite a separate commit, with its write to disk,
    // for every INSERT.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    auto run = [&](const char* sql, const QVariantList& values) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) qFatal("%s", sqlite3_errmsg(db));
        for (int i = 0; i < values.size(); ++i)
            bind(st, i + 1, values[i]);
        if (sqlite3_step(st) != SQLITE_DONE) qFatal("%s", sqlite3_errmsg(db));
        // The statement must be finalized before the close below: sqlite3_close() refuses with
        // SQLITE_BUSY while a statement is left.
        sqlite3_finalize(st);
    };
    for (const QString& g : groups)
        run("INSERT INTO gruppa (gruppa) VALUES (?1)", {g});
    for (const QString& m : makers)
        run("INSERT INTO proizvoditel (proizvoditel) VALUES (?1)", {m});
    // A field missing from the map comes back as an invalid QVariant, which bind() stores as NULL,
    // so a test may list just the fields it cares about.
    for (const QVariantMap& m : medicines)
        run("INSERT INTO lekarstva (nazvanie, latinskoenazvanie, gruppa, proizvoditel, dataizg, srokgodnosti)"
            " VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
            {m.value("nazvanie"), m.value("latinskoenazvanie"), m.value("gruppa"), m.value("proizvoditel"),
             m.value("dataizg"), m.value("srokgodnosti")});
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// Calls setUp() directly and not the program's own start(), so the main window is not shown and
// there is no wait for a first paint.
void MedFixture::start()
{
    create();
    m_program->setUp();
}

// The current directory moves to the fixture's folder, where the register or server.conf lies,
// before the program is made. Call stop() before calling this again: a second call would save the
// fixture's folder as the directory to return to.
void MedFixture::create()
{
    m_previousDir = QDir::currentPath();
    QDir::setCurrent(m_dir.path());
    m_program = std::make_unique<PharmacyProgram>();
}

void MedFixture::stop()
{
    if (!m_program) return;
    m_program.reset();
    QDir::setCurrent(m_previousDir);
}

// The old program is destroyed before the new one is made; assigning alone would build the new one
// first and have both alive at once. The current directory is left as it is, so create() or
// start() must have run before.
void MedFixture::restart()
{
    m_program.reset();
    m_program = std::make_unique<PharmacyProgram>();
    m_program->setUp();
}

// Needs start() or restart() first: after create() alone the program has no data object to return.
plat::Dataset* MedFixture::medicines() const
{
    return m_program->data().medicines();
}

// Gives the first column of the first row. No row at all gives an invalid QVariant, while a stored
// NULL gives the text "<null>", so a test can tell the two apart.
QVariant MedFixture::stored(const QString& sql) const
{
    const QStringList values = storedColumn(sql);
    return values.isEmpty() ? QVariant() : QVariant(values.first());
}

// Values come back as text whatever their type, so a stored 5 is "5", in the order the query gives
// them. A further column in the query is ignored.
QStringList MedFixture::storedColumn(const QString& sql) const
{
    if (onServer()) {
        std::unique_ptr<plat::Connection> server = connect();
        plat::Query q = server->query(sql);
        if (!q.ok()) qFatal("%s: %s", qPrintable(sql), qPrintable(server->reason()));
        QStringList values;
        while (q.next()) {
            const QVariant v = q.storedValue(0);
            values << (v.isNull() ? QStringLiteral("<null>") : v.toString());
        }
        if (q.failed()) qFatal("%s: %s", qPrintable(sql), qPrintable(server->reason()));
        return values;
    }
    sqlite3* db = openRegister(registerPath());
    sqlite3_stmt* st = nullptr;
    QStringList values;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
        qFatal("%s: %s", qPrintable(sql), sqlite3_errmsg(db));
    // The type is asked before the text is read, because sqlite3_column_text() may convert the
    // value, after which its type is no longer defined.
    while (sqlite3_step(st) == SQLITE_ROW)
        values << (sqlite3_column_type(st, 0) == SQLITE_NULL
                       ? QStringLiteral("<null>")
                       : QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return values;
}

// QVERIFY2 marks the test as failed and returns from this function only; the calling test goes on
// to its next line.
void MedFixture::execute(const QString& sql) const
{
    if (onServer()) {
        std::unique_ptr<plat::Connection> server = connect();
        QVERIFY2(server->exec(sql), qPrintable(server->reason()));
        return;
    }
    sqlite3* db = openRegister(registerPath());
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    // The message is copied before it is freed, and the database is closed before the check, since
    // a failing QVERIFY2 returns and would skip the close. On success SQLite leaves the pointer
    // null, hence the empty text.
    const QString text = QString::fromUtf8(error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
    QVERIFY2(rc == SQLITE_OK, qPrintable(text));
}

// Triggers the menu's own action, so whatever is connected to it runs as it does for a person's
// click.
void MedFixture::chooseFromMenu(MedicineListWindow::Command command) const
{
    m_program->medicineList().action(command)->trigger();
}

// Reads the display texts from the grid's model, so rows scrolled out of sight are included.
QStringList MedFixture::gridColumn(int column) const
{
    QStringList texts;
    const QAbstractItemModel* model = m_program->medicineList().grid()->model();
    for (int r = 0; r < model->rowCount(); ++r)
        texts << model->data(model->index(r, column)).toString();
    return texts;
}

QString MedFixture::currentName() const
{
    return medicines()->value(medstore::medicine::Name).toString();
}

QStringList MedFixture::messages() const
{
    QStringList texts;
    for (const auto& b : boxes)
        texts << b.text;
    return texts;
}

// Each character travels as the text of a key press and release with an unknown key code, so
// Cyrillic letters reach the widget as Latin ones do. Code that looks at key codes, for Enter or
// Escape, does not react to this.
void typeText(QWidget* widget, const QString& text)
{
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}
