/*
 * Keeps the medicine register's three tables and the rules for opening, editing and searching
 * them. The constructor only names and wires the tables; DataModuleCreate then finds or creates
 * the file, lets RegisterConnection check it and add sort keys, and opens the tables last.
 * Commands that need the register call requireOpen first, which throws a readable reason when the
 * start did not get that far. A refused store and a clash with another copy each come back through
 * a handler as a Yes/No question, and the destructor closes the tables.
 */
#include "datamodule.h"

#include "medicinestore.h"

#include "app/error.h"
#include "app/guard.h"
#include "app/messages.h"
#include "data/dataset.h"

#include <QDate>
#include <QFileInfo>
#include <QHash>
#include <QTimer>

TDataModule2* DataModule2 = nullptr;

QString RegisterConnection::fullPath() const
{
    // A relative databaseFile is resolved against the process's current directory at each call, so
    // a change of directory changes the answer.
    return QFileInfo(databaseFile).absoluteFilePath();
}

void RegisterConnection::open()
{
    // Both flags are lowered first and connected is raised last, so an exception from either store
    // call leaves no trace of an earlier successful open.
    connected = false;
    sortKeys = false;
    medstore::checkStore(fullPath());
    sortKeys = medstore::addSortKeys(fullPath());
    connected = true;
}

// Members are initialised in the order the class declares them, not the order written here, so the
// tbl pointers must be declared ahead of the src members built from them.
TDataModule2::TDataModule2()
    : tblLekarstva(new plat::Dataset(this)), tblGruppa(new plat::Dataset(this)),
      tblProizvoditel(new plat::Dataset(this)), srcLekarstva(tblLekarstva), srcGruppa(tblGruppa),
      srcProizvoditel(tblProizvoditel)
{
    setObjectName(QStringLiteral("DataModule2"));
    ADOConnection.databaseFile = medstore::FileName;
    tblLekarstva->setObjectName(QStringLiteral("tblLekarstva"));
    tblGruppa->setObjectName(QStringLiteral("tblGruppa"));
    tblProizvoditel->setObjectName(QStringLiteral("tblProizvoditel"));
    tblLekarstva->setTableName(medstore::Medicines);
    tblGruppa->setTableName(medstore::Groups);
    tblProizvoditel->setTableName(medstore::Makers);

    // The word proizvoditel has two meanings here: in a medicine it is the maker's key, matched
    // with id, and in tblProizvoditel it is the name to show.
    tblLekarstva->addLookupField({QStringLiteral("pProizvoditel"), QStringLiteral("proizvoditel"),
                                  tblProizvoditel, QStringLiteral("id"), QStringLiteral("proizvoditel"), 20});
    // The main window's grid column asks for this field by the same spelling, gGpuppa, so the two
    // must change together.
    tblLekarstva->addLookupField({QStringLiteral("gGpuppa"), QStringLiteral("gruppa"), tblGruppa,
                                  QStringLiteral("id"), QStringLiteral("gruppa"), 255});
    // A medicine row started by "Добавить" and left without a field typed is dropped, not
    // stored as an empty medicine, whichever command leaves it.
    tblLekarstva->setDiscardUntouchedInserts(true);
    // The lists of groups and makers are read in alphabetical order.
    tblGruppa->setSort(QStringLiteral("gruppa"));
    tblProizvoditel->setSort(QStringLiteral("proizvoditel"));
    // The two answers differ in sense: true from the first handler gives up the user's changes,
    // true from the second writes them over the other copy's.
    tblLekarstva->setRefusedStoreHandler([this](const QString& reason) { return offerToDrop(reason); });
    tblLekarstva->setConflictHandler(
        [this](const QVector<plat::Dataset::Conflict>& conflicts) { return askWhoseChangeStays(conflicts); });
}

namespace {

QString fieldCaption(const QString& field)
{
    static const QHash<QString, QString> captions{
        {QStringLiteral("nazvanie"), QStringLiteral("Название")},
        {QStringLiteral("latinskoenazvanie"), QStringLiteral("Латинское название")},
        {QStringLiteral("gruppa"), QStringLiteral("Группа")},
        {QStringLiteral("proizvoditel"), QStringLiteral("Производитель")},
        {QStringLiteral("dataizg"), QStringLiteral("Дата изготовления")},
        {QStringLiteral("srokgodnosti"), QStringLiteral("Срок годности")},
    };
    // The table's keys are lower case and the field is lowered to match; a field without an entry
    // is shown under its own name.
    return captions.value(field.toLower(), field);
}

// A group's or maker's name for its key, as the pharmacist knows it.
QString shownValue(const QString& field, const QVariant& value, plat::Dataset* groups, plat::Dataset* makers)
{
    if (value.isNull()) return QStringLiteral("(пусто)");
    // Only these two fields hold keys. In each list the name column is called the same as the
    // medicine's field, which is why field also serves to read the name below.
    plat::Dataset* list = field == QStringLiteral("gruppa")          ? groups
                          : field == QStringLiteral("proizvoditel") ? makers
                                                                     : nullptr;
    if (list && list->isOpen()) {
        // Keys are compared as text, whatever type each variant holds. A key missing from the list
        // falls through to the end and is shown itself, 7 as «7».
        const QString key = plat::Dataset::keyText(value);
        for (int i = 0; i < list->recordCount(); ++i) {
            if (plat::Dataset::keyText(list->valueAt(i, QStringLiteral("id"))) == key)
                return QStringLiteral("«%1»").arg(list->valueAt(i, field).toString());
        }
    }
    // The value decides, not the field: its first ten characters are tried as a date, so
    // 2008-04-20T00:00:00 becomes 20.04.2008 and other text goes out in quotes.
    const QDate date = QDate::fromString(value.toString().left(10), Qt::ISODate);
    if (date.isValid()) return date.toString(QStringLiteral("dd.MM.yyyy"));
    return QStringLiteral("«%1»").arg(value.toString());
}

} // namespace

QString TDataModule2::pendingMedicineName() const
{
    // The phrases are in the genitive because both questions put them after a noun. A new row
    // named Аспирин gives "нового лекарства «Аспирин»".
    const QString name = tblLekarstva->value(QStringLiteral("nazvanie")).toString();
    if (tblLekarstva->state() == plat::Dataset::State::Insert)
        return name.isEmpty() ? QStringLiteral("нового лекарства") : QStringLiteral("нового лекарства «%1»").arg(name);
    return name.isEmpty() ? QStringLiteral("лекарства без названия") : QStringLiteral("лекарства «%1»").arg(name);
}

bool TDataModule2::offerToDrop(const QString& reason)
{
    plat::MessageRequest ask;
    ask.caption = QStringLiteral("Внимание!");
    // Both texts go into one arg call, so a "%2" inside a medicine's name stays as typed instead
    // of being replaced by the reason.
    ask.text = QStringLiteral("Несохранённые изменения %1 не удаётся сохранить.\n\n%2\n\n"
                              "Отменить эти изменения и продолжить? «Нет» оставит их, чтобы "
                              "сохранить позже.")
                   .arg(pendingMedicineName(), reason);
    ask.icon = QMessageBox::Warning;
    ask.buttons = QMessageBox::Yes | QMessageBox::No;
    ask.defaultButton = QMessageBox::No;
    const bool drop = plat::showMessage(nullptr, ask) == QMessageBox::Yes;
    // A row another copy deleted would stay as a blank line until the list is read again.
    if (drop) QTimer::singleShot(0, this, [this] { plat::guarded([this] { tblLekarstva->refresh(); }); });
    // The refresh queued above waits for the event loop, so the dataset gets this answer before
    // its rows are read again. By then the present caller is gone, hence the separate guarded
    // call.
    return drop;
}

bool TDataModule2::askWhoseChangeStays(const QVector<plat::Dataset::Conflict>& conflicts)
{
    QStringList lines;
    // A changed date gives a line such as "Срок годности: было 20.04.2008, другая копия записала
    // 20.04.2009, у вас (пусто)."
    for (const plat::Dataset::Conflict& c : conflicts)
        lines << QStringLiteral("%1: было %2, другая копия записала %3, у вас %4.")
                     .arg(fieldCaption(c.field), shownValue(c.field, c.read, tblGruppa, tblProizvoditel),
                          shownValue(c.field, c.theirs, tblGruppa, tblProizvoditel),
                          shownValue(c.field, c.mine, tblGruppa, tblProizvoditel));
    plat::MessageRequest ask;
    ask.caption = QStringLiteral("Внимание!");
    ask.text = QStringLiteral("Запись %1 изменена другой копией программы после того, как вы её открыли:\n\n%2"
                              "\n\nЗаписать ваши изменения поверх? «Да» — записать ваши, «Нет» — оставить "
                              "записанное другой копией (ваши изменения этой записи отменяются).")
                   .arg(pendingMedicineName(), lines.join(QLatin1Char('\n')));
    ask.icon = QMessageBox::Question;
    ask.buttons = QMessageBox::Yes | QMessageBox::No;
    // Enter keeps the other copy's record; overwriting it takes a deliberate Yes.
    ask.defaultButton = QMessageBox::No;
    return plat::showMessage(nullptr, ask) == QMessageBox::Yes;
}

TDataModule2::~TDataModule2()
{
    // Closing stores a row still being edited, as at any other end of the run; a refused
    // write can no longer be shown to anyone, so the tables close regardless.
    for (plat::Dataset* table : {tblLekarstva, tblGruppa, tblProizvoditel}) {
        // Each table has its own try, so a refusal by one does not keep the next from closing. The
        // edit is cancelled before the second close, which then has no row left to store.
        try {
            table->close();
        } catch (const plat::Error&) {
            table->cancel();
            table->close();
        }
    }
}

void TDataModule2::DataModuleCreate()
{
    const QString path = ADOConnection.fullPath();
    if (!QFileInfo::exists(path)) {
        // Never made silently: a register appearing in the wrong folder would hide the
        // real one from the pharmacist.
        plat::MessageRequest ask;
        ask.caption = QStringLiteral("Внимание!");
        ask.text =
            QStringLiteral("Не найден файл реестра лекарств:\n%1\n\nСоздать в этой папке пустой реестр?")
                .arg(path);
        ask.icon = QMessageBox::Question;
        ask.buttons = QMessageBox::Yes | QMessageBox::No;
        // Declining is not an error: the tables stay unopened, and requireOpen later names the
        // missing file to a command that needs them.
        if (plat::showMessage(nullptr, ask) != QMessageBox::Yes) return;
        medstore::createEmptyStore(path);
    }
    // This must come before the tables open: an exception here leaves them closed, and sortKeys,
    // read just below, is settled only by this call.
    ADOConnection.open();
    // A pharmacist reads names in the alphabet's order, not in the bytes' order that puts
    // «аспирин» after «Цитрамон»; a file that can only be read and lacks the keys keeps
    // the stored names' order.
    const bool keyed = ADOConnection.sortKeys;
    // Callers go on sorting by the visible field, as TForm1::sortBy does with nazvanie; the stored
    // key is paired with it only here.
    tblLekarstva->setSortKey(QStringLiteral("nazvanie"), keyed ? medstore::NameKey : QString());
    tblLekarstva->setSortKey(QStringLiteral("latinskoenazvanie"), keyed ? medstore::LatinNameKey : QString());
    // Medicines open first and an exception ends the loop, so a list may be closed while they are
    // open; shownValue therefore tests isOpen before searching.
    for (plat::Dataset* table : {tblLekarstva, tblGruppa, tblProizvoditel}) {
        table->setDatabaseFile(path);
        table->open();
    }
    // Said once at start, as what it is, rather than as a failed store later.
    const QString readOnly = readOnlyReason(path);
    if (!readOnly.isEmpty()) {
        plat::MessageRequest note;
        note.caption = QStringLiteral("Внимание!");
        note.text = readOnly;
        note.icon = QMessageBox::Warning;
        plat::showMessage(nullptr, note);
    }
}

QString TDataModule2::readOnlyReason(const QString& path)
{
    // The file is tested before its folder, so when both are closed to writing the message names
    // the file. An empty result means neither test objected.
    const QFileInfo file(path);
    if (!file.isWritable())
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

void TDataModule2::requireOpen() const
{
    if (tblLekarstva->isOpen()) return;
    const QString path = ADOConnection.fullPath();
    // The file is looked for anew at each call. One that appears after the start gets the second
    // message, since nothing here opens the tables.
    if (!QFileInfo::exists(path))
        throw plat::Error(QStringLiteral("Реестр лекарств не открыт: нет файла %1.").arg(path));
    throw plat::Error(
        QStringLiteral("Реестр лекарств не открыт: файл %1 не удалось открыть при запуске программы.")
            .arg(path));
}

void TDataModule2::settlePendingRow()
{
    if (!tblLekarstva->isOpen() || tblLekarstva->state() == plat::Dataset::State::Browse) return;
    // Storing may throw, so the main window calls this under guarded on its way out. An untouched
    // row is cancelled, which ends the edit without writing.
    if (tblLekarstva->isModified())
        tblLekarstva->post();
    else
        tblLekarstva->cancel();
}

bool TDataModule2::findMedicine(const QString& field, const QString& text)
{
    requireOpen();
    constexpr auto ignoreCase = plat::Dataset::LocateOption::CaseInsensitive;
    // With a filter on one group and a match only in another, this fails, containsValue succeeds,
    // the filter is cleared and the second locate finds the row. Text found nowhere returns false
    // and leaves the filter in place.
    if (tblLekarstva->locate(field, text, ignoreCase)) return true;
    // Only when the row exists among all medicines is the filter given up for it.
    if (!tblLekarstva->isFiltered() || !tblLekarstva->containsValue(field, text, ignoreCase)) return false;
    tblLekarstva->clearFilter();
    return tblLekarstva->locate(field, text, ignoreCase);
}
