#pragma once

#include "app/form.h"

#include <QList>
#include <QSet>
#include <QString>

class QListWidget;
class QLineEdit;
class QPushButton;
class QTimer;
class QToolButton;

namespace plat {
class ClickLabel;
class Dataset;
class DBMemo;
class DBRichEdit;
class MediaPlayer;
class PictureBox;
class WebView;
} // namespace plat

// The lesson window: presents the current frame of the frame table (onActivated),
// judges the student's answers and moves from frame to frame.
class TForm1 : public plat::Form
{
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    void FormCreate();
    void onActivated() override;
    void Timer1Timer();

    void Image1MouseUp(Qt::MouseButton button, int X, int Y);
    void ListBox1Click();
    void Edit1KeyPress(char16_t key);
    void Label2Click();
    void Timer2Timer();
    void Label3Click();
    void SpeedButton1Click();
    void FormMouseMove(int X, int Y);
    void Button1Click();
    void Button2Click();
    bool onCloseRequested() override;

    // The program folder, taken from the current directory when the window is created.
    QString DirectoryListBox1Directory;

    plat::PictureBox* Image1;
    plat::PictureBox* Image2;
    QToolButton* SpeedButton1;
    plat::ClickLabel* Label1;
    plat::ClickLabel* Label2;
    plat::ClickLabel* Label3;
    QPushButton* Button1;
    QPushButton* Button2;
    plat::DBRichEdit* DBRichEdit1;
    plat::WebView* WebBrowser1;
    QLineEdit* Edit1;
    plat::MediaPlayer* MediaPlayer1;
    plat::MediaPlayer* MediaPlayer2;
    QListWidget* ListBox1;
    plat::DBMemo* DBMemo1;
    QPushButton* Button3;
    // The frame table and the data source the editor shares: one object, one current row.
    plat::Dataset* Table1;
    plat::Dataset* DataSource1;
    QTimer* Timer1;
    QTimer* Timer2;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void present();
    void applyWindowMode(int mode);
    void placeControl(QWidget* control, const char* x, const char* y, const char* w, const char* h);
    void startSound(plat::MediaPlayer* player, const char* field, const char* folder);
    void startOutsideProgram();
    void showAnswerMessage(const QString& text);
    void answerFromList();
    QString framePath(const char* folder, const QString& storedName) const;
    QString frameLabel() const;
    // Moves to the frame the jump field names, or says why the student stays.
    void jumpTo(const char* field);
    void showNotices();

    struct Notice
    {
        QString text;
        bool error = false; // the error box; otherwise a warning about the lesson itself
    };
    QList<Notice> m_notices;
    QSet<QString> m_reportedJumps;

    bool m_presenting = false;
    bool m_tickErrorShown = false;
};

extern TForm1* Form1;
