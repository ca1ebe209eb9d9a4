#pragma once

#include "app/form.h"

namespace plat {
class Dataset;
}

// The sign-in window. It owns the register of students (reg.db), which the lesson,
// results and journal windows reach through it, so all of them see one current row.
class Tregi : public plat::Form
{
    Q_OBJECT
public:
    explicit Tregi(QWidget* parent = nullptr);

    void FormCreate();

    plat::Dataset* Table1;
    plat::Dataset* DataSource1;
};

extern Tregi* regi;
