#pragma once

#include "frametable.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVector>

// Where a lesson's branches lead. A jump whose target names no frame keeps the student on
// the same frame for ever, and a frame that no path reaches is work nobody sees; both are
// easy to make by hand in a table of numbers, so the frame editor shows them.
namespace lessonmap {

// The fields of a frame that name another frame, in the order a teacher reads them.
inline constexpr const char* RightJump = frametable::field::RightJump;
inline constexpr const char* WrongJump = frametable::field::WrongJump;
inline constexpr const char* StreakJump = frametable::field::StreakJump;

// What the map needs of one frame, as the frame table holds it (blank = null).
struct Frame
{
    QVariant n;
    QVariant right;
    QVariant wrong;
    QVariant streak;
    QVariant kk;
    bool endsLesson = false; // Image2 "EXIT": the frame is never answered
};

struct BrokenJump
{
    QString field;   // RightJump, WrongJump or StreakJump
    QVariant target; // the value that names no frame (null when the field is blank)
};

struct Report
{
    // Per frame, in table order: its jumps that lead to no frame.
    QVector<QList<BrokenJump>> broken;
    // Per frame: no chain of jumps from the first frame reaches it.
    QVector<bool> unreachable;

    bool hasProblems() const;
};

// Only the jumps a frame can take count: an end-of-lesson frame takes none, and a frame
// with Kk 0 clears the wrong-answer streak, so its No_x0 is never followed.
Report check(const QVector<Frame>& frames);

// The frames the student's next answer can bring on screen, most likely first, as indexes
// into frames without repeats: after a right answer (N_werno); after a wrong click or
// the help label (N_Noy); where an answer makes four counted wrong answers in a row, the
// frame that No_x0 of the frame reached sends the student to instead; and last the frame
// itself, which a wrong list or typed answer shows again (as does coming back to the
// window). A jump that names no frame leaves the student on the current one.
QList<int> framesAfterAnswer(const QVector<Frame>& frames, int current, int wrongStreak);

// One line for a teacher: «N_werno → 12 (такого кадра нет)», «No_x0 пусто».
QString describe(const BrokenJump& jump);

} // namespace lessonmap
