#pragma once

#include "app/form.h"

#include "lessoncheck.h"

class QLabel;
class QListWidget;
class QPushButton;

// The report of «Проверить урок»: the lesson's problems, one a line, each naming its
// frame. Choosing one asks the editor to go to that frame.
class LessonCheckWindow : public plat::Form
{
    Q_OBJECT
public:
    explicit LessonCheckWindow(QWidget* parent = nullptr);

    void showProblems(const QList<lessoncheck::Problem>& problems, int frameCount);

    QListWidget* problemList() const { return m_list; }
    QLabel* summary() const { return m_summary; }

Q_SIGNALS:
    // The frame of a chosen problem, by its place in table order, and the field at fault
    // (empty when none is).
    void frameChosen(int row, const QString& field);
    void checkAgainRequested();

private:
    void chooseCurrent();

    QLabel* m_summary;
    QListWidget* m_list;
    QPushButton* m_goButton;
    QList<lessoncheck::Problem> m_problems;
};
