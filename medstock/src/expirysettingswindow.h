#pragma once

#include "app/form.h"

class ExpiryMarks;
class QSpinBox;

// The window «Срок годности»: how many days before its expiry date a medicine is marked
// as expiring. The number is kept in the program's settings, for the next start too.
class ExpirySettingsWindow : public plat::Form
{
    Q_OBJECT
public:
    ExpirySettingsWindow(ExpiryMarks* marks, QWidget* parent = nullptr);

    QSpinBox* daysBox() const { return m_days; }
    // Shows the days in force, ready to be changed.
    void prepare();
    // «ОК»: the days typed are in force and stored; the window closes.
    void accept();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    ExpiryMarks* m_marks;
    QSpinBox* m_days;
};
