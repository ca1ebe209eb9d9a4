#include "savedialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace plat {

namespace {
SaveDialogHook& hook()
{
    static SaveDialogHook h;
    return h;
}
} // namespace

void setSaveDialogHook(SaveDialogHook h)
{
    hook() = std::move(h);
}

QString askSaveFileName(QWidget* parent, const QString& caption, const QString& suggestedPath,
                        const QString& filter, const QString& defaultSuffix)
{
    if (hook()) return hook()(suggestedPath);
    // Qt's dialog rather than the desktop's: the desktop's comes through a portal that a
    // class PC may not run, and Qt's takes the keyboard the same way everywhere.
    QFileDialog dialog(parent, caption, QFileInfo(suggestedPath).absolutePath());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(filter);
    dialog.setDefaultSuffix(defaultSuffix);
    dialog.selectFile(QFileInfo(suggestedPath).fileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return QDir::cleanPath(dialog.selectedFiles().constFirst());
}

} // namespace plat
