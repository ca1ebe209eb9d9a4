#pragma once

#include "app/form.h"

#include <QMap>

class ExpiryMarks;
class FindBar;
class MedicineData;
class QAction;
class QMenuBar;
class QStatusBar;

namespace plat {
class DBGrid;
}

// The main window "Аптека": the medicines in a read-only grid and every command in the
// main menu: leave, add, delete, edit, sort, select by group or maker, show all, search
// and help. The windows the commands open are created after it; it asks for them by its
// signals, which the program connects.
class MedicineListWindow : public plat::Form
{
    Q_OBJECT
public:
    // The main menu's commands, in menu order.
    enum class Command {
        Leave,
        AddMedicine,
        DeleteMedicine,
        EditMedicine,
        SortByName,
        SortByLatinName,
        SortByDateMade,
        SortByExpiry,
        OpenFilter,
        ShowAll,
        Search,
        Help,
        OpenCourseFolder,
        ExportCsv,
        PrintPreview,
        Print,
        ExpiringOnly,
        ExpirySettings,
    };
    Q_ENUM(Command)

    MedicineListWindow();

    // The grid shows its columns from the start and the medicines from the moment the
    // register's data exists; the commands work on them from then on.
    void connectData(MedicineData* data);

    // The menu's item for a command: its caption, shortcut and picture; triggering it runs
    // the command as a click on the menu does.
    QAction* action(Command command) const { return m_actions.value(command); }
    QMenuBar* mainMenu() const { return m_mainMenu; }
    plat::DBGrid* grid() const { return m_grid; }
    ExpiryMarks* expiryMarks() const { return m_expiry; }
    FindBar* findBar() const { return m_findBar; }
    QString statusText() const;

    void openCourseFolder(); // «Файл → Открыть папку курса…»: the program starts again there
    void leave();
    // Starts a new medicine and opens the dialog on it.
    void addMedicine();
    // Asks, then deletes the current medicine.
    void deleteMedicine();
    // Opens the dialog on the current medicine.
    void editMedicine();
    void sortByName();
    void sortByLatinName();
    void sortByDateMade();
    void sortByExpiry();
    // Shows every medicine, then opens the filter window to choose a group or a maker.
    void openFilter();
    // Switches a filter off, or reads the register again, so what other copies stored appears.
    void showAll();
    void openSearch();
    void showHelp();
    // «Файл → Сохранить список в CSV…», «Предварительный просмотр…», «Печать…»: every
    // medicine shown, in the list's order.
    void exportCsv();
    void previewList();
    void printList();
    // «Данные → Истекающие сроки»: only the expired and expiring medicines, and back.
    void showExpiringOnly();
    // «Данные → Срок годности…»: the days before expiry that mark a medicine.
    void openExpirySettings();

Q_SIGNALS:
    // The add/edit dialog is to show the current medicine row, modally over this window.
    void medicineDialogRequested();
    void filterWindowRequested();
    void searchWindowRequested();
    void helpWindowRequested();
    void expirySettingsRequested();

protected:
    bool onCloseRequested() override;

private:
    void buildMainMenu();
    void setUpColumns();
    void stretchNameColumns();
    void settleAndEnd();
    void sortBy(const QString& field);
    void sortByColumn(int column);
    // The status bar: how many medicines are shown and whether «Выборка» is on.
    void showCount();
    void markExpiringCommand();
    void followExpirySettings();

    MedicineData* m_data = nullptr;
    QMenuBar* m_mainMenu;
    QMap<Command, QAction*> m_actions;
    plat::DBGrid* m_grid;
    FindBar* m_findBar;
    QStatusBar* m_statusBar;
    ExpiryMarks* m_expiry;
};
