#pragma once

#include "app/form.h"

namespace plat {
class DBGrid;
class DBNavigator;
} // namespace plat

// The journal: the register of students as a grid with a record bar, on the sign-in
// window's data source, so it shows and moves the row the results window writes to.
class TForm3 : public plat::Form
{
    Q_OBJECT
public:
    explicit TForm3(QWidget* parent = nullptr);

    plat::DBGrid* DBGrid1;
    plat::DBNavigator* DBNavigator1;
};

extern TForm3* Form3;
