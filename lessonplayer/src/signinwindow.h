#pragma once

#include "app/form.h"

#include <QDate>
#include <functional>

class QAction;

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
struct LessonState;

namespace plat {
class Dataset;
class DBEdit;
class MediaPlayer;
} // namespace plat

// The sign-in window. It opens the register of students (reg.db), which the lesson,
// results and journal windows share with it, so all of them see one current row.
// A student types a code word; the row with that word is found or a new one begun, the
// student completes name and group, and the lesson opens.
class SignInWindow : public plat::Form
{
    Q_OBJECT
public:
    SignInWindow(LessonState& state, plat::Dataset& studentRegister, QWidget* parent = nullptr);

    // Opens the register in the course folder, creating or converting it when needed.
    void openRegister();
    // Scrolls the credit line one step through the task-bar title.
    void onTitleTick();

    // The credit line the title timer scrolls through the task-bar title: 92 characters.
    static const QString CreditLine;

    // The scroll position of the title, and today's date (tests set another day).
    int titlePosition() const { return m_titlePosition; }
    void setTitlePosition(int position) { m_titlePosition = position; }
    void setToday(std::function<QDate()> today) { m_today = std::move(today); }

    // What tests look at and type into.
    QGroupBox* codeWordGroup() const { return m_codeWordGroup; }
    QLineEdit* codeWordBox() const { return m_codeWordBox; }
    QPushButton* declineButton() const { return m_declineButton; }
    QGroupBox* studentGroup() const { return m_studentGroup; }
    plat::DBEdit* nameBox() const { return m_nameBox; }
    plat::DBEdit* classBox() const { return m_classBox; }
    QCheckBox* changeCodeWordCheck() const { return m_changeCodeWordCheck; }
    QPushButton* storeButton() const { return m_storeButton; }
    QGroupBox* newCodeWordGroup() const { return m_newCodeWordGroup; }
    QLineEdit* newCodeWordBox() const { return m_newCodeWordBox; }
    QLineEdit* confirmBox() const { return m_confirmBox; }
    QTimer* titleTimer() const { return m_titleTimer; }

Q_SIGNALS:
    // The student is through, signed in or not: the lesson takes over.
    void finished();

protected:
    void onActivated() override;
    bool onCloseRequested() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void lookUpCodeWord();
    void toggleCodeWordChange();
    void confirmNewCodeWord();
    void storeStudent();
    void declineSignIn();
    // What Enter does in each box: on to the next box, or the next stage.
    std::function<void()> enterAction(QObject* box);
    void fitToVisibleGroups();
    // Turns the code-word stage into a plain way on to the lesson.
    void showRegisterUnavailable();
    void showLesson();

    LessonState& m_state;
    plat::Dataset& m_register;
    QString m_courseFolder;

    QGroupBox* m_codeWordGroup;
    QLabel* m_codeWordPrompt;
    QLabel* m_codeWordHint;
    QLineEdit* m_codeWordBox;
    QPushButton* m_declineButton;
    plat::MediaPlayer* m_farewellSound;

    QGroupBox* m_studentGroup;
    QLabel* m_nameLabel;
    plat::DBEdit* m_nameBox;
    QLabel* m_classLabel;
    plat::DBEdit* m_classBox;
    QLabel* m_ratingLabel;
    plat::DBEdit* m_ratingBox;
    QCheckBox* m_changeCodeWordCheck;
    QPushButton* m_storeButton;

    QGroupBox* m_newCodeWordGroup;
    QLabel* m_newCodeWordLabel;
    QLineEdit* m_newCodeWordBox;
    QLabel* m_confirmLabel;
    // The confirmation box. It is not bound to the code word: a code word is never read
    // back, so the box starts empty, and what it holds at storing (when anything) becomes
    // the new code word.
    QLineEdit* m_confirmBox;

    QTimer* m_titleTimer;
    // «Открыть папку курса…», while nobody has signed in yet.
    QAction* m_openCourseFolderAction;
    int m_titlePosition = 0;
    std::function<QDate()> m_today = [] { return QDate::currentDate(); };
    bool m_soundReady = false;
};
