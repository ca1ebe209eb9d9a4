#pragma once

#include "app/form.h"

#include <QGroupBox>

class QLabel;
class QLineEdit;
class QPushButton;
struct LessonState;
namespace plat {
class Dataset;
class DBEdit;
} // namespace plat

// The panel of the results window; a click on it outside its controls is a way out.
class ResultPanel : public QGroupBox
{
    Q_OBJECT
public:
    using QGroupBox::QGroupBox;
Q_SIGNALS:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
};

// Grade arithmetic on the five-point scale.
namespace grades {
// 5 × right / (right + wrong); only meaningful when there were answers.
double today(int right, int wrong);
// The grade to store: today's rounded to hundredths when none is stored (0), otherwise
// the mean of the stored and today's, rounded to hundredths (halves to even).
double stored(double previous, int right, int wrong);
} // namespace grades

// Stores a finished lesson into the register's current row: the page to resume at (1 for
// the teacher), the stored rating plus this lesson's, and, when storeGrade and the lesson
// had six answers or more, the grade averaged with the stored one. The sums are made from
// the row as it stands when the write holds the file, so a store into the same row by
// another copy of the program in the meantime is added to, never overwritten. Throws
// plat::Error when the register refuses; nothing is stored then, so storing again later
// adds this lesson once. Returns the tries it took: more than one when another copy
// stored into the row after it was read.
int storeResults(plat::Dataset& studentRegister, const LessonState& state, bool storeGrade);

// The results window: the student's new rating and today's grade. Every way out stores
// page, rating (and, except through the keyboard-only button, the grade) into the
// signed-in row and ends the program. In teacher mode it opens the journal.
class ResultsWindow : public plat::Form
{
    Q_OBJECT
public:
    // The register is the one the sign-in opened; the frame table is closed on the way out.
    ResultsWindow(LessonState& state, plat::Dataset& studentRegister, plat::Dataset& frames,
                  QWidget* parent = nullptr);

    // What the grade box says when the lesson had too few answers for a grade.
    static inline const QString NoGradeText = QStringLiteral("нет (меньше 6 ответов)");

    void openJournal();
    // Ways out: with today's grade stored, or without it.
    void leaveWithGrade();
    void leaveWithoutGrade();

    // What tests look at and click.
    ResultPanel* panel() const { return m_panel; }
    plat::DBEdit* nameBox() const { return m_nameBox; }
    QLineEdit* ratingBox() const { return m_ratingBox; }
    QLineEdit* gradeBox() const { return m_gradeBox; }
    QPushButton* journalButton() const { return m_journalButton; }
    QPushButton* leaveWithoutGradeButton() const { return m_leaveWithoutGradeButton; }

Q_SIGNALS:
    void journalRequested();
    // The run ends: the lesson window is to close as well.
    void runEnding();

protected:
    void onActivated() override;
    bool onCloseRequested() override;

private:
    // Stores the results and ends the run; false when storing failed and the window stays.
    bool leave(bool storeGrade);
    bool moveToSignedInRow();

    LessonState& m_state;
    plat::Dataset& m_register;
    plat::Dataset& m_frames;

    ResultPanel* m_panel;
    QLabel* m_nameLabel;
    plat::DBEdit* m_nameBox;
    QLabel* m_classLabel;
    plat::DBEdit* m_classBox;
    QLabel* m_ratingLabel;
    QLineEdit* m_ratingBox;
    QLabel* m_gradeLabel;
    QLineEdit* m_gradeBox;
    QPushButton* m_journalButton;
    // Zero-sized: reached only by moving the keyboard focus onto it.
    QPushButton* m_leaveWithoutGradeButton;
    bool m_leaving = false;
};
