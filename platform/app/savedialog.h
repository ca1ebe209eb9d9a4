#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace plat {

// Asks where to save a file: Qt's own dialog (the same on every desktop, in Russian with
// Qt's translations), starting at suggestedPath with its name filled in, the suffix added
// when the person types a name without it. Returns the full path, empty when cancelled.
QString askSaveFileName(QWidget* parent, const QString& caption, const QString& suggestedPath,
                        const QString& filter, const QString& defaultSuffix);

// Tests answer the dialog instead of a person: the hook receives the suggested path and
// returns the chosen one (empty: cancelled). An empty hook restores the dialog.
using SaveDialogHook = std::function<QString(const QString& suggestedPath)>;
void setSaveDialogHook(SaveDialogHook hook);

} // namespace plat
