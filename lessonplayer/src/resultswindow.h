#pragma once

#include "app/form.h"

class QLabel;

// The results window: the lesson's counts at the end of the run.
class TItog : public plat::Form
{
    Q_OBJECT
public:
    explicit TItog(QWidget* parent = nullptr);

    QLabel* Label1;

protected:
    void showEvent(QShowEvent* e) override;
    bool FormClose() override;
};

extern TItog* Itog;
