#pragma once

#include "app/form.h"

#include "lessonmap.h"

class LessonCheckWindow;
class QLabel;
class QPushButton;

namespace plat {
class Dataset;
class DBGrid;
class DBNavigator;
} // namespace plat

// The frame-table editor: a grid over the lesson window's own frame table, so a move
// here is a move of the lesson's current frame, and the lesson presents it as soon as
// the teacher clicks back into it.
class FrameEditorWindow : public plat::Form
{
    Q_OBJECT
public:
    explicit FrameEditorWindow(plat::Dataset& frames, QWidget* parent = nullptr);

    // Opens the editor near the left edge of the screen, where the lesson's buttons call it.
    void showForTeacher();

    // The lesson's branches as they now stand; the grids mark what it finds.
    const lessonmap::Report& jumpReport() const { return m_report; }

    plat::DBGrid* frameGrid() const { return m_frameGrid; }
    plat::DBGrid* numberGrid() const { return m_numberGrid; }
    QLabel* jumpSummary() const { return m_jumpSummary; }
    QPushButton* checkButton() const { return m_checkButton; }
    LessonCheckWindow* checkWindow() const { return m_checkWindow; }

    // «Проверить урок»: the whole lesson checked as it now stands, the report in its window.
    void checkLesson();
    // Goes to the frame at row (table order) and to its field in the grid, as a problem of
    // the report names them.
    void goToFrame(int row, const QString& field = {});

protected:
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void fitGridsToWindow();
    void checkJumps();
    QString brokenJumps(int row, const char* field) const;
    QString unreachable(int row) const;

    plat::Dataset& m_frames;
    plat::DBNavigator* m_navigator;
    plat::DBGrid* m_numberGrid;
    plat::DBGrid* m_frameGrid;
    // Along the bottom: how many jumps lead nowhere and frames nobody reaches.
    QLabel* m_jumpSummary;
    QPushButton* m_checkButton;
    LessonCheckWindow* m_checkWindow;
    lessonmap::Report m_report;
};
