#pragma once

#include "app/form.h"

namespace plat {
class DBGrid;
class DBNavigator;
} // namespace plat

// The frame-table editor: a grid over the lesson window's own data source, so a move
// here is a move of the lesson's current frame, and the lesson presents it as soon as
// the teacher clicks back into it.
class TForm2 : public plat::Form
{
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent = nullptr);

    void FormResize();

    plat::DBNavigator* DBNavigator1;
    plat::DBGrid* DBGrid2;
    plat::DBGrid* DBGrid1;

protected:
    void resizeEvent(QResizeEvent* e) override;
};

extern TForm2* Form2;
