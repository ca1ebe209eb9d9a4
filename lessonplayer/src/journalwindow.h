#pragma once

#include "app/form.h"

namespace plat {
class Dataset;
class DBGrid;
class DBNavigator;
} // namespace plat

// The journal: the register of students as a grid with a record bar, on the register the
// sign-in opened, so it shows and moves the row the results window writes to.
class JournalWindow : public plat::Form
{
    Q_OBJECT
public:
    explicit JournalWindow(plat::Dataset& studentRegister, QWidget* parent = nullptr);

    plat::DBGrid* grid() const { return m_grid; }

private:
    plat::DBGrid* m_grid;
    plat::DBNavigator* m_navigator;
};
