#pragma once

#include "app/form.h"

class QLabel;

namespace plat {
class DBLookupComboBox;
}

// The filter window "Выборка": choosing a group or a maker limits the main grid to its
// medicines. At most one filter is in force; the entries chosen stay for the next opening.
class TForm5 : public plat::Form
{
    Q_OBJECT
public:
    explicit TForm5(QWidget* parent = nullptr);

    QLabel* Label1;
    plat::DBLookupComboBox* DBLookupComboBox1; // groups
    QLabel* Label2;
    plat::DBLookupComboBox* DBLookupComboBox2; // makers

    void DBLookupComboBox1Click();
    void DBLookupComboBox2Click();

private:
    void filterBy(const QString& field, const QString& key);
};

extern TForm5* Form5;
