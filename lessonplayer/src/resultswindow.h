#pragma once

#include "app/form.h"

#include <QGroupBox>

class QLabel;
class QLineEdit;
class QPushButton;
namespace plat {
class DBEdit;
}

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

// The results window: the student's new rating and today's grade. Every way out stores
// page, rating (and, except through Button2, the grade) into the signed-in row and ends
// the program. In teacher mode it opens the journal.
class TItog : public plat::Form
{
    Q_OBJECT
public:
    explicit TItog(QWidget* parent = nullptr);

    // What the grade box says when the lesson had too few answers for a grade.
    static inline const QString NoGradeText = QStringLiteral("нет (меньше 6 ответов)");

    void onActivated() override;
    void Button1Click();
    void Button2Click();
    void GroupBox2Click();
    bool onCloseRequested() override;

    ResultPanel* GroupBox2;
    QLabel* Label6;
    plat::DBEdit* DBEdit1;
    QLabel* Label7;
    plat::DBEdit* DBEdit2;
    QLabel* Label8;
    QLineEdit* Edit1;
    QLabel* Label1;
    QLineEdit* Edit2;
    QPushButton* Button1;
    QPushButton* Button2;

private:
    // Stores the results and ends the run; false when storing failed and the window stays.
    bool leave(bool storeGrade);
    bool moveToSignedInRow();
    bool m_leaving = false;
};

extern TItog* Itog;
