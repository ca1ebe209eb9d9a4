#pragma once

#include "app/form.h"

class QTimer;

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

    // How often an open journal looks for results other PCs stored.
    static constexpr int FollowIntervalMs = 3000;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    plat::DBGrid* m_grid;
    plat::DBNavigator* m_navigator;
    QTimer* m_follow;
};
