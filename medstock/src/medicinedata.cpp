#include "medicinedata.h"

#include "medicinestore.h"

#include "app/error.h"
#include "app/guard.h"
#include "app/messages.h"
#include "data/connection.h"
#include "data/dataset.h"
#include "data/serversettings.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTimer>

#include <sqlite3.h>

QString RegisterConnection::fullPath() const
{
    return QFileInfo(databaseFile).absoluteFilePath();
}

QString RegisterConnection::location() const
{
    return onServer() ? plat::describeServer(server) : fullPath();
}

void RegisterConnection::open()
{
    connected = false;
    sortKeys = false;
    if (onServer()) {
        sortKeys = medstore::checkServerStore(server);
        connected = true;
        return;
    }
    medstore::checkStore(fullPath());
    sortKeys = medstore::completeRegister(fullPath());
    connected = true;
}

const QString MedicineData::GroupName = QStringLiteral("groupName");
const QString MedicineData::MakerName = QStringLiteral("makerName");

MedicineData::MedicineData()
    : m_medicines(new plat::Dataset(this)), m_groups(new plat::Dataset(this)),
      m_makers(new plat::Dataset(this))
{
    setObjectName(QStringLiteral("medicineData"));
    m_connection.databaseFile = medstore::FileName;
    m_medicines->setObjectName(QStringLiteral("medicines"));
    m_groups->setObjectName(QStringLiteral("groups"));
    m_makers->setObjectName(QStringLiteral("makers"));
    m_medicines->setTableName(medstore::Medicines);
    m_groups->setTableName(medstore::Groups);
    m_makers->setTableName(medstore::Makers);

    using namespace medstore;
    m_medicines->addLookupField({MakerName, medicine::Maker, m_makers, Id, maker::Name, 20});
    m_medicines->addLookupField({GroupName, medicine::Group, m_groups, Id, group::Name, 255});
    // A register of more than a thousand medicines is read a page of rows at a time, counted
    // and positioned through its indexes: reading every id again after each sort or choice
    // took longer than the answer itself (25 ms for the 25,000 medicines of a group).
    m_medicines->setPaging(1000, 256);
    // A medicine row started by "Добавить" and left without a field typed is dropped, not
    // stored as an empty medicine, whichever command leaves it.
    m_medicines->setDiscardUntouchedInserts(true);
    // The lists of groups and makers are read in alphabetical order.
    m_groups->setSort(group::Name);
    m_makers->setSort(maker::Name);
    m_medicines->setRefusedStoreHandler([this](const QString& reason) { return offerToDrop(reason); });
    m_medicines->setConflictHandler(
        [this](const QVector<plat::Dataset::Conflict>& conflicts) { return askWhoseChangeStays(conflicts); });
}

namespace {

QString fieldCaption(const QString& field)
{
    using namespace medstore::medicine;
    static const QHash<QString, QString> captions{
        {Name, QStringLiteral("Название")},          {LatinName, QStringLiteral("Латинское название")},
        {Group, QStringLiteral("Группа")},           {Maker, QStringLiteral("Производитель")},
        {Made, QStringLiteral("Дата изготовления")}, {Expiry, QStringLiteral("Срок годности")},
    };
    return captions.value(field.toLower(), field);
}

// A group's or maker's name for its key, as the pharmacist knows it.
QString shownValue(const QString& field, const QVariant& value, plat::Dataset* groups, plat::Dataset* makers)
{
    if (value.isNull()) return QStringLiteral("(пусто)");
    plat::Dataset* list = nullptr;
    QString nameField;
    if (field == medstore::medicine::Group) {
        list = groups;
        nameField = medstore::group::Name;
    } else if (field == medstore::medicine::Maker) {
        list = makers;
        nameField = medstore::maker::Name;
    }
    if (list && list->isOpen()) {
        const QString key = plat::Dataset::keyText(value);
        for (int i = 0; i < list->recordCount(); ++i) {
            if (plat::Dataset::keyText(list->valueAt(i, medstore::Id)) == key)
                return QStringLiteral("«%1»").arg(list->valueAt(i, nameField).toString());
        }
    }
    const QDate date = QDate::fromString(value.toString().left(10), Qt::ISODate);
    if (date.isValid()) return date.toString(QStringLiteral("dd.MM.yyyy"));
    return QStringLiteral("«%1»").arg(value.toString());
}

} // namespace

QString MedicineData::pendingMedicineName() const
{
    const QString name = m_medicines->value(medstore::medicine::Name).toString();
    if (m_medicines->state() == plat::Dataset::State::Insert)
        return name.isEmpty() ? QStringLiteral("нового лекарства")
                              : QStringLiteral("нового лекарства «%1»").arg(name);
    return name.isEmpty() ? QStringLiteral("лекарства без названия")
                          : QStringLiteral("лекарства «%1»").arg(name);
}

bool MedicineData::offerToDrop(const QString& reason)
{
    plat::MessageRequest ask;
    ask.caption = QStringLiteral("Внимание!");
    ask.text = QStringLiteral("Несохранённые изменения %1 не удаётся сохранить.\n\n%2\n\n"
                              "Отменить эти изменения и продолжить? «Нет» оставит их, чтобы "
                              "сохранить позже.")
                   .arg(pendingMedicineName(), reason);
    ask.icon = QMessageBox::Warning;
    ask.buttons = QMessageBox::Yes | QMessageBox::No;
    ask.defaultButton = QMessageBox::No;
    const bool drop = plat::showMessage(nullptr, ask) == QMessageBox::Yes;
    // A row another copy deleted would stay as a blank line until the list is read again.
    if (drop) QTimer::singleShot(0, this, [this] { plat::guarded([this] { m_medicines->refresh(); }); });
    return drop;
}

bool MedicineData::askWhoseChangeStays(const QVector<plat::Dataset::Conflict>& conflicts)
{
    QStringList lines;
    for (const plat::Dataset::Conflict& c : conflicts)
        lines << QStringLiteral("%1: было %2, другая копия записала %3, у вас %4.")
                     .arg(fieldCaption(c.field), shownValue(c.field, c.read, m_groups, m_makers),
                          shownValue(c.field, c.theirs, m_groups, m_makers),
                          shownValue(c.field, c.mine, m_groups, m_makers));
    plat::MessageRequest ask;
    ask.caption = QStringLiteral("Внимание!");
    ask.text =
        QStringLiteral("Запись %1 изменена другой копией программы после того, как вы её открыли:\n\n%2"
                       "\n\nЗаписать ваши изменения поверх? «Да» — записать ваши, «Нет» — оставить "
                       "записанное другой копией (ваши изменения этой записи отменяются).")
            .arg(pendingMedicineName(), lines.join(QLatin1Char('\n')));
    ask.icon = QMessageBox::Question;
    ask.buttons = QMessageBox::Yes | QMessageBox::No;
    ask.defaultButton = QMessageBox::No;
    return plat::showMessage(nullptr, ask) == QMessageBox::Yes;
}

MedicineData::~MedicineData()
{
    // Closing stores a row still being edited, as at any other end of the run; a refused
    // write can no longer be shown to anyone, so the tables close regardless.
    for (plat::Dataset* table : {m_medicines, m_groups, m_makers}) {
        try {
            table->close();
        } catch (const plat::Error&) {
            table->cancel();
            table->close();
        }
    }
}

void MedicineData::openRegister()
{
    m_refusedSettings.clear();
    try {
        m_connection.server = plat::readServerSettings(QDir::currentPath()).value_or(QString());
    } catch (const plat::Error&) {
        // Never the file instead: the pharmacy meant its shared register.
        m_refusedSettings = QDir::current().absoluteFilePath(QString::fromLatin1(plat::ServerSettingsFile));
        throw;
    }
    const QString path = m_connection.fullPath();
    if (!m_connection.onServer() && !QFileInfo::exists(path)) {
        // Never made silently: a register appearing in the wrong folder would hide the
        // real one from the pharmacist.
        plat::MessageRequest ask;
        ask.caption = QStringLiteral("Внимание!");
        ask.text =
            QStringLiteral("Не найден файл реестра лекарств:\n%1\n\nСоздать в этой папке пустой реестр?")
                .arg(path);
        ask.icon = QMessageBox::Question;
        ask.buttons = QMessageBox::Yes | QMessageBox::No;
        if (plat::showMessage(nullptr, ask) != QMessageBox::Yes) return;
        medstore::createEmptyStore(path);
    }
    m_connection.open();
    // A pharmacist reads names in the alphabet's order, not in the bytes' order that puts
    // «аспирин» after «Цитрамон»; a file that can only be read and lacks the keys keeps
    // the stored names' order.
    const bool keyed = m_connection.sortKeys;
    m_medicines->setSortKey(medstore::medicine::Name, keyed ? medstore::NameKey : QString());
    m_medicines->setSortKey(medstore::medicine::LatinName, keyed ? medstore::LatinNameKey : QString());
    // The same keys find a name typed in any letter case among a million in one look.
    m_medicines->setCaselessKey(medstore::medicine::Name, keyed ? medstore::NameKey : QString(),
                                medstore::caselessKey);
    m_medicines->setCaselessKey(medstore::medicine::LatinName, keyed ? medstore::LatinNameKey : QString(),
                                medstore::caselessKey);
    for (plat::Dataset* table : {m_medicines, m_groups, m_makers}) {
        if (m_connection.onServer())
            table->setServer(m_connection.server);
        else
            table->setDatabaseFile(path);
        table->open();
    }
    // Said once at start, as what it is, rather than as a failed store later.
    const QString readOnly = m_connection.onServer() ? readOnlyReasonOnServer() : readOnlyReason(path);
    if (!readOnly.isEmpty()) {
        plat::MessageRequest note;
        note.caption = QStringLiteral("Внимание!");
        note.text = readOnly;
        note.icon = QMessageBox::Warning;
        plat::showMessage(nullptr, note);
    }
}

namespace {

// Whether SQLite itself opens the file for reading only, for every user and whatever the
// file's mode: its header names a write version SQLite does not know.
bool sqliteOnlyReads(const QString& path)
{
    sqlite3* db = nullptr;
    bool onlyReads = false;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) ==
            SQLITE_OK &&
        sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) == SQLITE_OK)
        onlyReads = sqlite3_db_readonly(db, "main") == 1;
    sqlite3_close(db);
    return onlyReads;
}

} // namespace

QString MedicineData::readOnlyReason(const QString& path)
{
    const QFileInfo file(path);
    if (!file.isWritable() || sqliteOnlyReads(path))
        return QStringLiteral("Файл реестра %1 доступен только для чтения: список можно просматривать, "
                              "но изменения сохранить нельзя.")
            .arg(file.absoluteFilePath());
    // SQLite writes its journal beside the file.
    const QFileInfo folder(file.absolutePath());
    if (!folder.isWritable())
        return QStringLiteral("Папка реестра %1 закрыта для записи: список можно просматривать, но "
                              "изменения сохранить нельзя (при сохранении рядом с файлом создаётся "
                              "временный файл).")
            .arg(folder.absoluteFilePath());
    return {};
}

QString MedicineData::readOnlyReasonOnServer() const
{
    plat::Connection* server = m_medicines->connection();
    QStringList closed;
    for (const QString& table : {medstore::Medicines, medstore::Groups, medstore::Makers}) {
        // The names are the program's own constants, so they are written into the statement.
        plat::Query may =
            server->query(QStringLiteral("SELECT CASE WHEN has_table_privilege('%1', 'INSERT') AND "
                                         "has_table_privilege('%1', 'UPDATE') AND "
                                         "has_table_privilege('%1', 'DELETE') THEN 1 ELSE 0 END")
                              .arg(table));
        // A question the server cannot answer is no reason to say the register is closed.
        if (may.ok() && may.next() && may.int64(0) == 0) closed << table;
    }
    if (closed.isEmpty()) return {};
    return QStringLiteral("Реестр лекарств на сервере (%1) доступен только для чтения: у роли, под "
                          "которой программа вошла на сервер, нет права изменять таблицы %2. Список "
                          "можно просматривать, но изменения сохранить нельзя.")
        .arg(m_connection.location(), closed.join(QLatin1String(", ")));
}

void MedicineData::requireOpen() const
{
    if (m_medicines->isOpen()) return;
    if (!m_refusedSettings.isEmpty())
        throw plat::Error(QStringLiteral("Реестр лекарств не открыт: файл настроек сервера %1 не удалось "
                                         "прочитать при запуске программы.")
                              .arg(m_refusedSettings));
    if (m_connection.onServer())
        throw plat::Error(QStringLiteral("Реестр лекарств не открыт: его не удалось открыть на сервере (%1) "
                                         "при запуске программы.")
                              .arg(m_connection.location()));
    const QString path = m_connection.fullPath();
    if (!QFileInfo::exists(path))
        throw plat::Error(QStringLiteral("Реестр лекарств не открыт: нет файла %1.").arg(path));
    throw plat::Error(
        QStringLiteral("Реестр лекарств не открыт: файл %1 не удалось открыть при запуске программы.")
            .arg(path));
}

void MedicineData::settlePendingRow()
{
    if (!m_medicines->isOpen() || m_medicines->state() == plat::Dataset::State::Browse) return;
    if (m_medicines->isModified())
        m_medicines->post();
    else
        m_medicines->cancel();
}

bool MedicineData::findMedicine(const QString& field, const QString& text)
{
    requireOpen();
    constexpr auto ignoreCase = plat::Dataset::LocateOption::CaseInsensitive;
    if (m_medicines->locate(field, text, ignoreCase)) return true;
    // Only when the row exists among all medicines is the filter given up for it.
    if (!m_medicines->isFiltered() || !m_medicines->containsValue(field, text, ignoreCase)) return false;
    m_medicines->clearFilter();
    return m_medicines->locate(field, text, ignoreCase);
}
