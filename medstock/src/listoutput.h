#pragma once

#include "data/datasetmodel.h"

#include <QString>
#include <QVector>

#include <functional>

class ExpiryRule;
class MedicineData;
class QPrinter;
class QWidget;

// The commands that take the list out of the program: «Сохранить список в CSV…»,
// «Предварительный просмотр…» and «Печать…». Each takes every medicine the grid shows,
// in its order and filter, not only the screenful.
namespace listoutput {

// The file name offered: lekarstva-2027-01-02.csv in the folder.
QString suggestedCsvName(const QDate& day);

// Asks for the file (tests answer through setSavePathHook), writes it and says how many
// medicines went into it, or why nothing was written.
void exportCsv(QWidget* owner, const MedicineData& data, const QVector<plat::GridColumn>& columns);
// The print preview (with its print button) or the print dialog, then the printer.
// shown: what the list shows, in the status bar's words, printed under the title.
void preview(QWidget* owner, const MedicineData& data, const QVector<plat::GridColumn>& columns,
             const ExpiryRule& rule, const QString& shown);
void print(QWidget* owner, const MedicineData& data, const QVector<plat::GridColumn>& columns,
           const ExpiryRule& rule, const QString& shown);

// Tests stand in for the person: the save hook gets the name offered and returns the path
// chosen (empty: cancelled); the print hook sets the printer up (a PDF file, say) in place
// of the print and preview dialogs and returns whether to print. Empty hooks restore the
// dialogs.
void setSavePathHook(std::function<QString(const QString& offered)> hook);
void setPrintHook(std::function<bool(QPrinter& printer)> hook);

} // namespace listoutput
