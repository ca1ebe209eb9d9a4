#pragma once

#include "app/form.h"

#include "lessonmap.h"

class QLabel;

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

    // The lesson's branches as they now stand; the grids mark what it finds.
    const lessonmap::Report& jumpReport() const { return m_report; }

    plat::DBNavigator* DBNavigator1;
    plat::DBGrid* DBGrid2;
    plat::DBGrid* DBGrid1;
    // Along the bottom: how many jumps lead nowhere and frames nobody reaches.
    QLabel* JumpSummary;

protected:
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void checkJumps();
    QString brokenJumps(int row, const char* field) const;
    QString unreachable(int row) const;

    lessonmap::Report m_report;
};

extern TForm2* Form2;
