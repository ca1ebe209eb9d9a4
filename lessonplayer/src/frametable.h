#pragma once

#include <QString>
#include <QStringList>

// The frame table wopr1.db: one row per frame of the lesson, in rowid order.
namespace frametable {

inline constexpr const char* FileName = "wopr1.db";
inline constexpr const char* TableName = "wopr1";

// The fields of one frame, named for what the lesson does with them.
namespace field {
inline constexpr const char* Number = "N";
inline constexpr const char* RightJump = "N_werno"; // the frame after a right answer
inline constexpr const char* WrongJump = "N_Noy";   // after a wrong click and the help label
inline constexpr const char* StreakJump = "No_x0";  // after four wrong answers in a row
inline constexpr const char* WindowMode = "Form1_type";
inline constexpr const char* Picture = "Image1";
inline constexpr const char* Scored = "Kk"; // 1: answers count; 0: the streak is forgiven
inline constexpr const char* Sound = "Wav";
inline constexpr const char* Music = "Mid";
inline constexpr const char* Page = "Html";
inline constexpr const char* SecondPicture = "Image2";
inline constexpr const char* KeptForm = "Form2"; // kept for the editor; the lesson never reads it
inline constexpr const char* RightAnswer = "Zedit";
inline constexpr const char* Program = "Exe";
inline constexpr const char* ProgramKind = "Typ_exe";
inline constexpr const char* Text = "Memo1";
inline constexpr const char* Note = "Memo2";
} // namespace field

// A rectangle stored as its two corners.
struct Corners
{
    const char* left;
    const char* top;
    const char* right;
    const char* bottom;
};

// A box stored as position and size.
struct Geometry
{
    const char* x;
    const char* y;
    const char* width;
    const char* height;
};

// Where a click on the picture is a right answer.
inline constexpr Corners AnswerArea{"Yes_x0", "Yes_y0", "Yes_x1", "Yes_y1"};
// Kept for the editor; only its first corner is read, as the streak jump.
inline constexpr Corners KeptArea{field::StreakJump, "No_y0", "No_x1", "No_y1"};
inline constexpr Geometry TextBox{"Memo1_x", "Memo1_y", "Memo1_w", "Memo1_h"};
inline constexpr Geometry NoteBox{"Memo2_x", "Memo2_y", "Memo2_w", "Memo2_h"};
inline constexpr Geometry PageBox{"Html_x", "Html_y", "Html_w", "Html_h"};
inline constexpr Geometry AnswerListBox{"List1_x", "List1_y", "List1_w", "List1_h"};
// x and y are where the second picture glides to; the size is kept only.
inline constexpr Geometry SecondPictureBox{"Image2_x", "Image2_y", "Image2_w", "Image2_h"};
inline constexpr Geometry KeptFormBox{"Form2_x", "Form2_y", "Form2_w", "Form2_h"};
inline constexpr Geometry AnswerBox{"Edit_x", "Edit_y", "Edit_w", "Edit_h"};

// The fields in the order of the editor's grid (50 columns), without the two texts.
QStringList gridFields();
// Every field, with the text and the note last.
QStringList allFields();
// The stored type of a field named in any letter case (INTEGER, REAL or TEXT); empty for
// a name that is not a field of the frame table.
QString fieldType(const QString& name);
// The CREATE TABLE statement: whole numbers INTEGER, numbers REAL, texts TEXT.
QString createStatement();
// Whether some frame of the table in the file shows a web page: its page field holds
// anything but the marker "w". False when the file cannot be read: opening the table
// reports that, at its own step.
bool anyFrameShowsPage(const QString& databaseFile);

} // namespace frametable
