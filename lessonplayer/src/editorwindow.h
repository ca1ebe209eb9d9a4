#pragma once

#include "app/form.h"

// The frame-table editor: a grid over the lesson window's own data source, so a move
// here is a move of the lesson's current frame.
class TForm2 : public plat::Form
{
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent = nullptr);
};

extern TForm2* Form2;
