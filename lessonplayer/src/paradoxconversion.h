#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

// Lesson folders from the Windows era keep the frame table wopr1.db and the register
// reg.db as Paradox tables. Each is taken over once: its rows go into an SQLite table of
// the same name and fields, and the original files, untouched, into the sub-folder
// paradox-original/ of the lesson folder.
namespace paradoxconversion {

inline constexpr const char* OriginalsFolder = "paradox-original";

enum class Store { Frames, Register };

// Converts the store's file in folder when it is a Paradox table; nothing when it is not
// (or is missing). Returns what was done, in words for the teacher. The SQLite table is
// written to a temporary file in the folder and takes the table's name only when every
// row was read (and, for the register, every code word hashed); the originals are then
// moved aside byte for byte. Throws plat::Error naming the file, and where it applies the
// row and the field, when the table cannot be read or the files cannot be moved; the
// folder is then as it was.
std::optional<QString> convertIfParadox(const QString& folder, Store store);

struct FolderReport
{
    QStringList done;   // one text per converted table
    QStringList failed; // one text per table left as it was
};

// Both stores of a lesson folder, the frame table first; one failing does not stop the other.
FolderReport convertFolder(const QString& folder);

// At start-up, before any window opens a store: converts and tells the teacher what
// was done, in a box over parent (the splash); a failure is thrown as plat::Error.
void convertAtStart(const QString& folder, QWidget* parent);

// `lessonplayer --convert FOLDER`: converts without starting the lesson, says what it did
// on standard output (failures on standard error) and gives the exit code, 0 when nothing
// failed; nothing when the arguments do not ask for it.
std::optional<int> run(int argc, char* argv[]);

} // namespace paradoxconversion
