#include "datamodule.h"

#include "medicinestore.h"

#include "app/error.h"
#include "app/messages.h"
#include "data/dataset.h"

#include <QFileInfo>

TDataModule2* DataModule2 = nullptr;

QString RegisterConnection::fullPath() const
{
    return QFileInfo(databaseFile).absoluteFilePath();
}

void RegisterConnection::open()
{
    connected = false;
    medstore::checkStore(fullPath());
    connected = true;
}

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

    tblLekarstva->addLookupField({QStringLiteral("pProizvoditel"), QStringLiteral("proizvoditel"),
                                  tblProizvoditel, QStringLiteral("id"), QStringLiteral("proizvoditel"), 20});
    tblLekarstva->addLookupField({QStringLiteral("gGpuppa"), QStringLiteral("gruppa"), tblGruppa,
                                  QStringLiteral("id"), QStringLiteral("gruppa"), 255});
    // A medicine row started by "Добавить" and left without a field typed is dropped, not
    // stored as an empty medicine, whichever command leaves it.
    tblLekarstva->setDiscardUntouchedInserts(true);
}

TDataModule2::~TDataModule2()
{
    // Closing stores a row still being edited, as at any other end of the run; a refused
    // write can no longer be shown to anyone, so the tables close regardless.
    for (plat::Dataset* table : {tblLekarstva, tblGruppa, tblProizvoditel}) {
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
        if (plat::showMessage(nullptr, ask) != QMessageBox::Yes) return;
        medstore::createEmptyStore(path);
    }
    ADOConnection.open();
    for (plat::Dataset* table : {tblLekarstva, tblGruppa, tblProizvoditel}) {
        table->setDatabaseFile(path);
        table->open();
    }
}

void TDataModule2::requireOpen() const
{
    if (tblLekarstva->isOpen()) return;
    const QString path = ADOConnection.fullPath();
    if (!QFileInfo::exists(path))
        throw plat::Error(QStringLiteral("Реестр лекарств не открыт: нет файла %1.").arg(path));
    throw plat::Error(
        QStringLiteral("Реестр лекарств не открыт: файл %1 не удалось открыть при запуске программы.")
            .arg(path));
}

void TDataModule2::settlePendingRow()
{
    if (!tblLekarstva->isOpen() || tblLekarstva->state() == plat::Dataset::State::Browse) return;
    if (tblLekarstva->isModified())
        tblLekarstva->post();
    else
        tblLekarstva->cancel();
}

bool TDataModule2::findMedicine(const QString& field, const QString& text)
{
    requireOpen();
    constexpr auto ignoreCase = plat::Dataset::LocateOption::CaseInsensitive;
    if (tblLekarstva->locate(field, text, ignoreCase)) return true;
    // Only when the row exists among all medicines is the filter given up for it.
    if (!tblLekarstva->isFiltered() || !tblLekarstva->containsValue(field, text, ignoreCase)) return false;
    tblLekarstva->clearFilter();
    return tblLekarstva->locate(field, text, ignoreCase);
}
