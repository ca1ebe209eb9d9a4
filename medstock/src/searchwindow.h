#pragma once

#include "app/form.h"

class MedicineData;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The search window "Поиск": finds a medicine by its Russian or Latin name and moves the
// main grid to it. Not modal: the main window stays usable while it is open, and what was
// typed stays for the next opening.
class SearchWindow : public plat::Form
{
    Q_OBJECT
public:
    SearchWindow(MedicineData* data, QWidget* parent = nullptr);

    // Shows the window, placed centred over owner unless it is already open.
    void openOver(QWidget* owner);
    // Looks for the typed name in the chosen field, then closes; "Запись не найдена!" when
    // there is none.
    void search();
    // Types text, chooses the Russian or the Latin name and searches.
    void searchFor(const QString& text, bool latin);

    QLineEdit* textEdit() const { return m_textEdit; }
    QRadioButton* russianNameChoice() const { return m_russianNameChoice; }
    QRadioButton* latinNameChoice() const { return m_latinNameChoice; }
    QPushButton* searchButton() const { return m_searchButton; }

protected:
    void onActivated() override;

private:
    MedicineData* m_data;
    QLineEdit* m_textEdit;
    QRadioButton* m_russianNameChoice;
    QRadioButton* m_latinNameChoice;
    QPushButton* m_searchButton;
};
