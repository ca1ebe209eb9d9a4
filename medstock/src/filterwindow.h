#pragma once

#include "app/form.h"

class MedicineData;

namespace plat {
class DBLookupComboBox;
}

// The filter window "Выборка": choosing a group or a maker limits the main grid to its
// medicines. At most one filter is in force; the entries chosen stay for the next opening.
class FilterWindow : public plat::Form
{
    Q_OBJECT
public:
    FilterWindow(MedicineData* data, QWidget* parent = nullptr);

    plat::DBLookupComboBox* groupChoice() const { return m_groupChoice; }
    plat::DBLookupComboBox* makerChoice() const { return m_makerChoice; }

    // Limits the grid to the chosen group's (maker's) medicines and closes the window.
    void filterByGroup();
    void filterByMaker();

private:
    void filterBy(const QString& field, const QString& key);

    MedicineData* m_data;
    plat::DBLookupComboBox* m_groupChoice;
    plat::DBLookupComboBox* m_makerChoice;
};
