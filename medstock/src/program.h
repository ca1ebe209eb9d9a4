#pragma once

#include <memory>

class ExpirySettingsWindow;
class FilterWindow;
class HelpWindow;
class MedicineData;
class MedicineDialog;
class MedicineListWindow;
class SearchWindow;

// The pharmacy program: its windows and the register's data, created in the program's
// order and destroyed in the reverse order. Tests run several programs in one process.
class PharmacyProgram
{
public:
    // Sets the application title "Drug" and creates the main window, hidden, with its menu
    // and the grid's columns.
    PharmacyProgram();
    ~PharmacyProgram();
    PharmacyProgram(const PharmacyProgram&) = delete;
    PharmacyProgram& operator=(const PharmacyProgram&) = delete;

    // Creates the rest once, hidden, in the program's order: the register's data (which
    // opens the register and shows it in the main window), the add/edit dialog, search,
    // filter, help and the expiry settings. A failing step is reported and the set-up goes on. Does nothing
    // the second time.
    void setUp();

    // Shows the main window, then sets up the rest as soon as the window has been painted,
    // before the person's first key or click is handled: the window is on the screen
    // without waiting for the register to be read.
    void start();

    MedicineListWindow& medicineList() const { return *m_medicineList; }
    MedicineData& data() const { return *m_data; }
    MedicineDialog& medicineDialog() const { return *m_medicineDialog; }
    SearchWindow& searchWindow() const { return *m_searchWindow; }
    FilterWindow& filterWindow() const { return *m_filterWindow; }
    HelpWindow& helpWindow() const { return *m_helpWindow; }
    ExpirySettingsWindow& expirySettingsWindow() const { return *m_expirySettingsWindow; }

private:
    std::unique_ptr<MedicineListWindow> m_medicineList;
    std::unique_ptr<MedicineData> m_data;
    std::unique_ptr<MedicineDialog> m_medicineDialog;
    std::unique_ptr<SearchWindow> m_searchWindow;
    std::unique_ptr<FilterWindow> m_filterWindow;
    std::unique_ptr<HelpWindow> m_helpWindow;
    std::unique_ptr<ExpirySettingsWindow> m_expirySettingsWindow;
};
