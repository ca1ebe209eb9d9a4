#pragma once

#include "app/form.h"

#include <QDate>

class MedicineData;
class QDateEdit;
class QPushButton;

namespace plat {
class DBEdit;
class DBLookupComboBox;
} // namespace plat

// The add/edit dialog, "Добавление" or "Изменение": the current medicine's names, maker
// and group, bound to the medicine table, and two date pickers of its own that
// "Сохранить" writes into the row. Editing, the pickers show the medicine's dates; adding,
// the dates saved last.
class MedicineDialog : public plat::Form
{
    Q_OBJECT
public:
    MedicineDialog(MedicineData* data, QWidget* parent = nullptr);

    static const QString AddingTitle;
    static const QString EditingTitle;

    // Shows the medicine row a command has just started, modally over owner.
    void openForCurrentRow(QWidget* owner);
    // Title and dates for the medicine row the dialog is about to show.
    void prepareForCurrentRow();
    // Writes the dates into the row and stores it, then closes. Refuses a date that is no
    // date or outside 1900..2099 with a message (plat::Error).
    void save();

    plat::DBEdit* nameEdit() const { return m_nameEdit; }
    plat::DBEdit* latinNameEdit() const { return m_latinNameEdit; }
    QDateEdit* madePicker() const { return m_madePicker; }
    QDateEdit* expiryPicker() const { return m_expiryPicker; }
    plat::DBLookupComboBox* makerChoice() const { return m_makerChoice; }
    plat::DBLookupComboBox* groupChoice() const { return m_groupChoice; }
    QPushButton* saveButton() const { return m_saveButton; }

protected:
    void onActivated() override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    MedicineData* m_data;
    plat::DBEdit* m_nameEdit;
    plat::DBEdit* m_latinNameEdit;
    QDateEdit* m_madePicker;
    QDateEdit* m_expiryPicker;
    plat::DBLookupComboBox* m_makerChoice;
    plat::DBLookupComboBox* m_groupChoice;
    QPushButton* m_saveButton;
    QDate m_lastMade;
    QDate m_lastExpiry;
    bool m_madeTouched = false;
    bool m_expiryTouched = false;
};
