#pragma once

#include "app/form.h"

#include <QList>
#include <QSet>
#include <QString>

#include <memory>

class QListWidget;
class QLineEdit;
class QPushButton;
class QTimer;
class QToolButton;
struct LessonState;

namespace plat {
class ClickLabel;
class Dataset;
class DBMemo;
class DBRichEdit;
class MediaPlayer;
class PictureBox;
class PictureCache;
class WebView;
} // namespace plat

namespace frametable {
struct Geometry;
}

// The lesson window: presents the current frame of the frame table when it becomes
// active, judges the student's answers and moves from frame to frame.
class LessonWindow : public plat::Form
{
    Q_OBJECT
public:
    // The frame table is shared with the frame editor (one dataset, one current row); the
    // register is read for the saved page and closed with the lesson.
    LessonWindow(LessonState& state, plat::Dataset& frames, plat::Dataset& studentRegister,
                 QWidget* parent = nullptr);
    ~LessonWindow() override;

    // Opens the frame table in the course folder and prepares the first presentation.
    void openFrames();
    // Shows the current frame; what went wrong on the way is said afterwards.
    void presentCurrentFrame();
    // Moves the second picture one step towards the frame's glide target.
    void onGlideTick();

    // Answers: a click on the picture, or the help label (a wrong answer that moves on).
    void answerWithClick(Qt::MouseButton button, int x, int y);
    void openHelp();

    void hideAnswerMessage();
    void toggleNote();
    void toggleSound();
    // The teacher reads picture coordinates off the message label.
    void showPointerPosition(int x, int y);
    // Ends the lesson: the results window takes over.
    void finishLesson();
    void openEditor();

    // What tests and the teacher's tools look at.
    plat::PictureBox* pictureBox() const { return m_pictureBox; }
    plat::PictureBox* glidingPicture() const { return m_glidingPicture; }
    QToolButton* soundButton() const { return m_soundButton; }
    plat::ClickLabel* answerListHeading() const { return m_answerListHeading; }
    plat::ClickLabel* answerMessage() const { return m_answerMessage; }
    plat::ClickLabel* statusLine() const { return m_statusLine; }
    QPushButton* finishButton() const { return m_finishButton; }
    QPushButton* editorButton() const { return m_editorButton; }
    plat::DBRichEdit* frameText() const { return m_frameText; }
    QLineEdit* answerBox() const { return m_answerBox; }
    plat::MediaPlayer* musicPlayer() const { return m_musicPlayer; }
    plat::MediaPlayer* soundPlayer() const { return m_soundPlayer; }
    QListWidget* answerList() const { return m_answerList; }
    plat::DBMemo* frameNote() const { return m_frameNote; }
    QPushButton* focusKeeper() const { return m_focusKeeper; }
    QTimer* glideTimer() const { return m_glideTimer; }
    QTimer* messageTimer() const { return m_messageTimer; }
    // The pictures of the frames the next answer can lead to, decoded while the student
    // reads this one.
    plat::PictureCache& pictureCache() const { return *m_pictures; }
    // Until the next frames are chosen after a presentation and their pictures decoded.
    bool isPrefetching() const;

Q_SIGNALS:
    void lessonFinished();
    void editorRequested();

protected:
    void onActivated() override;
    bool onCloseRequested() override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void arrangeFrame();
    void applyWindowMode(int mode);
    void placeControl(QWidget* control, const frametable::Geometry& box);
    void startSound(plat::MediaPlayer* player, const char* field, const char* folder);
    void startOutsideProgram();
    void showAnswerMessage(const QString& text);
    // Enter in the input box checks the typed answer; other keys only type.
    void onAnswerBoxKey(char16_t key);
    void checkTypedAnswer();
    void checkChosenAnswer();
    void checkChosenAnswerLater();
    QString framePath(const char* folder, const QString& storedName) const;
    QString frameLabel() const;
    // Adds the answer to the signed-in student's path in the register; a refusal is said
    // once in the run, beside the answer's verdict, and the lesson goes on.
    void logAnswer(const QString& answer, bool right);
    // Moves to the frame the jump field names, or says why the student stays.
    void jumpTo(const char* field);
    void showNotices();
    // Once the frame is painted, the pictures the next answer may show are decoded ahead.
    void schedulePrefetch();
    void prefetchNextPictures();

    LessonState& m_state;
    plat::Dataset& m_frames;
    plat::Dataset& m_register;
    // The program folder, taken from the current directory when the window is created.
    QString m_courseFolder;

    plat::PictureBox* m_pictureBox;
    plat::PictureBox* m_glidingPicture;
    QToolButton* m_soundButton;
    plat::ClickLabel* m_answerListHeading;
    plat::ClickLabel* m_answerMessage;
    plat::ClickLabel* m_statusLine;
    QPushButton* m_finishButton;
    QPushButton* m_editorButton;
    plat::DBRichEdit* m_frameText;
    plat::WebView* m_pageView;
    QLineEdit* m_answerBox;
    plat::MediaPlayer* m_musicPlayer;
    plat::MediaPlayer* m_soundPlayer;
    QListWidget* m_answerList;
    plat::DBMemo* m_frameNote;
    // Holds the keyboard focus so no answer control reacts to a stray key.
    QPushButton* m_focusKeeper;
    QTimer* m_glideTimer;
    QTimer* m_messageTimer;
    std::unique_ptr<plat::PictureCache> m_pictures;

    struct Notice
    {
        QString text;
        bool error = false; // the error box; otherwise a warning about the lesson itself
    };
    QList<Notice> m_notices;
    QSet<QString> m_reportedJumps;

    bool m_presenting = false;
    bool m_tickErrorShown = false;
    bool m_pathLogRefusalSaid = false;
    QString m_pathLogRefusal; // shown with the next presentation

    bool m_prefetchScheduled = false;
};
