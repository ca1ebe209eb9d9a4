#pragma once

#include <QImage>
#include <QList>
#include <QMap>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QVariantMap>

// The demo lesson "Односвязный список": its frames, their texts and their pictures.
namespace demo {

// A box the lesson window places over the main picture. All zero hides it.
struct Box
{
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};

// One frame as the generator writes it into the frame table. Markers ("w", "o",
// "EXIT") stand in the text fields exactly as the lesson reads them.
struct Frame
{
    int n = 0;
    int onRight = 0;  // N_werno
    int onWrong = 0;  // N_Noy: a wrong picture click and the help label
    QRectF answer;    // Yes_x0..Yes_y1; an empty rectangle makes every click wrong
    int onStreak = 0; // No_x0: where four counted wrong answers in a row lead
    int kk = 0;
    int windowMode = 2; // Form1_type
    QString image1 = QStringLiteral("w");
    QString image2 = QStringLiteral("w");
    QString html = QStringLiteral("w");
    QString mid = QStringLiteral("w");
    QString wav = QStringLiteral("w");
    Box memo1Box, memo2Box, webBox, listBox, editBox;
    // Image2_x, Image2_y. Frames without the icon park it at its place in the window's
    // design, so it never wanders off while hidden.
    QPointF glide{504, 184};
    QString zedit; // empty when the frame takes no list or typed answer
    QString memo1; // rich text as a Windows rich-text box stores it
    QString memo2; // plain lines; on a list frame, the answers
};

struct Lesson
{
    QList<Frame> frames;            // in table order; the first is where a lesson starts
    QMap<QString, QImage> pictures; // file name in jpg/ -> picture
};

// Builds the whole lesson, drawing its pictures. Needs a QGuiApplication (fonts).
Lesson buildLesson();

// The frame's row: every field of the frame table by name, blank fields as null.
QVariantMap rowOf(const Frame& frame);

// The sounds the frames name, so the course writer and the frames agree on the names.
namespace sounds {
inline constexpr const char* Right = "right.wav";
inline constexpr const char* Wrong = "wrong.wav";
inline constexpr const char* Intro = "intro.mid";
inline constexpr const char* Finish = "finish.mid";
} // namespace sounds

// The reference card shown in the web view.
inline constexpr const char* ReferencePage = "operations.html";

} // namespace demo
