/*
 * Takes the shown list out to a CSV file, a print preview or a printer. Each command first
 * requires an open register and wraps the data and columns in ShownMedicines, which medicinecsv or
 * MedicineListPrint then reads. Progress windows feed a cancel back through the callback's return
 * value. Two replaceable hooks stand in for the dialogs; while a hook is empty, its dialog is
 * shown.
 */
#include "listoutput.h"

#include "medicinecsv.h"
#include "medicinedata.h"
#include "medicinelistprint.h"
#include "shownmedicines.h"

#include "app/guard.h"
#include "app/messages.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressDialog>

namespace listoutput {

namespace {

// The static lives inside the function, so it is built at first use, and the returned reference
// lets setPrintHook()'s counterpart for paths assign to it. An empty std::function tests as false,
// which selects the dialog.
std::function<QString(const QString&)>& savePathHook()
{
    static std::function<QString(const QString&)> hook;
    return hook;
}

std::function<bool(QPrinter&)>& printHook()
{
    static std::function<bool(QPrinter&)> hook;
    return hook;
}

// A list this long is asked about first: printing it takes paper, and its preview long.
constexpr int PagesAskedAbout = 50;

bool confirmLongPrint(QWidget* owner, int pages)
{
    // 50 pages go through without a question, 51 are asked about. «Нет» is the default button, so
    // a hasty Enter prints nothing.
    if (pages <= PagesAskedAbout) return true;
    plat::MessageRequest ask;
    ask.caption = QStringLiteral("Печать");
    ask.text = QStringLiteral("Список займёт страниц: %1. Печатать его весь?\n\nЧтобы напечатать меньше, "
                              "оставьте в списке только нужные лекарства («Выборка», «Истекающие сроки»).")
                   .arg(pages);
    ask.icon = QMessageBox::Question;
    ask.buttons = QMessageBox::Yes | QMessageBox::No;
    ask.defaultButton = QMessageBox::No;
    return plat::showMessage(owner, ask) == QMessageBox::Yes;
}

void tell(QWidget* owner, const QString& caption, const QString& text)
{
    plat::MessageRequest note;
    note.caption = caption;
    note.text = text;
    note.icon = QMessageBox::Information;
    plat::showMessage(owner, note);
}

} // namespace

QString suggestedCsvName(const QDate& day)
{
    return QStringLiteral("lekarstva-%1.csv").arg(day.toString(Qt::ISODate));
}

void exportCsv(QWidget* owner, const MedicineData& data, const QVector<plat::GridColumn>& columns)
{
    data.requireOpen();
    // An absolute path in the current folder, so the hook and the dialog are offered the same
    // place.
    const QString offered = QDir::current().absoluteFilePath(suggestedCsvName(QDate::currentDate()));
    QString path;
    if (savePathHook()) {
        path = savePathHook()(offered);
    } else {
        QFileDialog dialog(owner, QStringLiteral("Сохранить список в CSV"), offered);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilter(QStringLiteral("Файлы CSV (*.csv)"));
        // Added when the name is typed without an extension: spisok becomes spisok.csv.
        dialog.setDefaultSuffix(QStringLiteral("csv"));
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            path = dialog.selectedFiles().constFirst();
    }
    // Cancelling the dialog and an empty answer from the hook both end here, before any file is
    // touched.
    if (path.isEmpty()) return;

    const ShownMedicines medicines(data, columns);
    QProgressDialog progress(QStringLiteral("Сохранение списка…"), QStringLiteral("Отмена"), 0,
                             medicines.count(), owner);
    progress.setWindowTitle(QStringLiteral("Сохранить список в CSV"));
    // Exports expected to take under half a second show no progress window.
    progress.setMinimumDuration(500);
    const int written = medicinecsv::write(medicines, path, [&](int done, int) {
        progress.setValue(done);
        // False asks the writer to stop. A negative count then ends the command without the
        // message that the list was saved.
        return !progress.wasCanceled();
    });
    // Puts the progress window away before the closing message appears.
    progress.reset();
    if (written < 0) return;
    tell(owner, QStringLiteral("Сохранить список в CSV"),
         QStringLiteral("Список сохранён в файл %1: лекарств — %2.")
             .arg(QFileInfo(path).absoluteFilePath())
             .arg(written));
}

namespace {

void printOn(QWidget* owner, QPrinter* printer, const MedicineListPrint& list)
{
    // Counted on the printer that will be used, as its paper and orientation decide how many pages
    // there are.
    const int pages = list.pageCount(printer);
    QProgressDialog progress(QStringLiteral("Печать списка…"), QStringLiteral("Отмена"), 0, pages, owner);
    progress.setWindowTitle(QStringLiteral("Печать"));
    progress.setMinimumDuration(500);
    list.print(printer, [&](int page, int) {
        progress.setValue(page);
        return !progress.wasCanceled();
    });
}

} // namespace

// Order matters: the orientation is set before the pages are counted. The long-list question comes
// before the hook or the dialog, because drawing the preview is itself slow for a long list.
void preview(QWidget* owner, const MedicineData& data, const QVector<plat::GridColumn>& columns,
             const ExpiryRule& rule, const QString& shown)
{
    data.requireOpen();
    const ShownMedicines medicines(data, columns);
    const MedicineListPrint list(medicines, rule, shown, rule.today());
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Список лекарств"));
    // Six columns of names read better across the sheet.
    printer.setPageOrientation(QPageLayout::Landscape);
    if (!confirmLongPrint(owner, list.pageCount(&printer))) return;
    if (printHook()) {
        // The hook has prepared the printer; on false nothing is printed, and in both cases the
        // preview dialog is skipped.
        if (printHook()(printer)) printOn(owner, &printer, list);
        return;
    }
    QPrintPreviewDialog dialog(&printer, owner);
    dialog.setWindowTitle(QStringLiteral("Предварительный просмотр"));
    // The dialog asks for the pages again when its settings change, so this may run many times.
    // Capturing list by reference works because exec() keeps this function, and so the list, alive
    // until the dialog closes. Errors are caught inside the slot, as exceptions must not pass
    // through Qt's event loop.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&](QPrinter* target) { plat::guarded([&] { list.print(target); }); });
    dialog.resize(900, 700);
    dialog.exec();
}

void print(QWidget* owner, const MedicineData& data, const QVector<plat::GridColumn>& columns,
           const ExpiryRule& rule, const QString& shown)
{
    data.requireOpen();
    const ShownMedicines medicines(data, columns);
    const MedicineListPrint list(medicines, rule, shown, rule.today());
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Список лекарств"));
    // Six columns of names read better across the sheet.
    printer.setPageOrientation(QPageLayout::Landscape);
    if (printHook()) {
        if (!printHook()(printer)) return;
    } else {
        QPrintDialog dialog(&printer, owner);
        dialog.setWindowTitle(QStringLiteral("Печать"));
        if (dialog.exec() != QDialog::Accepted) return;
    }
    // Unlike in preview(), the question follows the dialog, since paper or orientation chosen
    // there changes the number of pages.
    if (!confirmLongPrint(owner, list.pageCount(&printer))) return;
    printOn(owner, &printer, list);
}

// Stays in force for later exports until replaced; an empty function brings the file dialog back.
void setSavePathHook(std::function<QString(const QString&)> hook)
{
    savePathHook() = std::move(hook);
}

void setPrintHook(std::function<bool(QPrinter&)> hook)
{
    printHook() = std::move(hook);
}

} // namespace listoutput
