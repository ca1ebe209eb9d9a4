#pragma once

#include "app/form.h"

#include <QDate>

class QDateEdit;
class QGroupBox;
class QLabel;
class QPushButton;

namespace plat {
class DBEdit;
class DBLookupComboBox;
} // namespace plat

// The add/edit dialog, "Добавление" or "Изменение": the current medicine's names, maker
// and group, bound to the medicine table, and two date pickers of its own that
// "Сохранить" writes into the row. Editing, the pickers show the medicine's dates; adding,
// the dates saved last.
class TForm3 : public plat::Form
{
    Q_OBJECT
public:
    explicit TForm3(QWidget* parent = nullptr);

    QGroupBox* GroupBox1;
    QLabel* Label1;
    plat::DBEdit* DBEdit1;
    QLabel* Label2;
    plat::DBEdit* DBEdit2;
    QLabel* Label3;
    QDateEdit* DateTimePicker1;
    QLabel* Label4;
    QDateEdit* DateTimePicker2;
    QLabel* Label5;
    plat::DBLookupComboBox* DBLookupComboBox1;
    QLabel* Label6;
    plat::DBLookupComboBox* DBLookupComboBox2;
    QPushButton* BitBtn1;

    static const QString AddingTitle;
    static const QString EditingTitle;

    // Title and dates for the medicine row the dialog is about to show; the commands call
    // it after starting the row.
    void prepareForCurrentRow();
    // Refuses a date that is no date or outside 1900..2099 with a message (plat::Error).
    void BitBtn1Click();

protected:
    void onActivated() override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    QDate m_lastMade;
    QDate m_lastExpiry;
    bool m_madeTouched = false;
    bool m_expiryTouched = false;
};

extern TForm3* Form3;
