#pragma once

#include "app/form.h"

#include <QDate>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace plat {
class Dataset;
class DBEdit;
class MediaPlayer;
} // namespace plat

// The sign-in window. It owns the register of students (reg.db), which the lesson,
// results and journal windows reach through it, so all of them see one current row.
// A student types a code word; the row with that word is found or a new one begun, the
// student completes name and group, and the lesson opens.
class Tregi : public plat::Form
{
    Q_OBJECT
public:
    explicit Tregi(QWidget* parent = nullptr);

    void FormCreate();
    void onActivated() override;
    void Edit2KeyPress(char16_t key);
    void DBEdit1KeyPress(char16_t key);
    void DBEdit2KeyPress(char16_t key);
    void CheckBox2Click();
    void Edit4KeyPress(char16_t key);
    void DBEdit4KeyPress(char16_t key);
    void Button1Click();
    void Button2Click();
    void Timer1Timer();

    // The credit line the title timer scrolls through the task-bar title: 92 characters.
    static const QString CreditLine;

    QGroupBox* GroupBox3;
    QLabel* Label2;
    QLabel* Label1;
    QLineEdit* Edit2;
    QPushButton* Button3;
    plat::MediaPlayer* MediaPlayer1;

    QGroupBox* GroupBox2;
    QLabel* Label6;
    plat::DBEdit* DBEdit1;
    QLabel* Label7;
    plat::DBEdit* DBEdit2;
    QLabel* Label8;
    plat::DBEdit* DBEdit3;
    QCheckBox* CheckBox2;
    QPushButton* Button1;

    QGroupBox* GroupBox1;
    QLabel* Label4;
    QLineEdit* Edit4;
    QLabel* Label5;
    // The confirmation box. It is not bound to Word: a code word is never read back, so
    // the box starts empty, and what it holds at storing (when anything) becomes the new
    // code word.
    QLineEdit* DBEdit4;

    QString DirectoryListBox1Directory;
    plat::Dataset* Table1;
    plat::Dataset* DataSource1;
    QTimer* Timer1;

    // The scroll position of the title, and today's date (tests set another day).
    int TitlePosition = 0;
    std::function<QDate()> Today = [] { return QDate::currentDate(); };

    // The row the student signed in with (SQLite rowid), -1 before a sign-in. The results
    // go to this row even when the journal has moved the shared cursor since.
    qint64 SignedInRow = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitToVisibleGroups();
    // Turns the code-word stage into a plain way on to the lesson.
    void showRegisterUnavailable();
    void showLesson();
    bool m_soundReady = false;
};

extern Tregi* regi;
