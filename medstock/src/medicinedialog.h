#pragma once

#include "app/form.h"

class QDateEdit;
class QGroupBox;
class QLabel;
class QPushButton;

namespace plat {
class DBEdit;
class DBLookupComboBox;
} // namespace plat

// The add/edit dialog "Добавление": the current medicine's names, maker and group, bound
// to the medicine table, and two date pickers of its own that "Сохранить" writes into the
// row. The pickers keep the dates last chosen, from one opening to the next.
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

    void BitBtn1Click();

protected:
    void FormActivate() override;
};

extern TForm3* Form3;
