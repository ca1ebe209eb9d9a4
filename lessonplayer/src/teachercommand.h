#pragma once

#include <QString>
#include <functional>
#include <optional>

class QIODevice;

// `lessonplayer --teacher`: makes or replaces the teacher's row of the register in the
// course folder from the command line, with no window and no display. A new register has
// no teacher, and signing in can never make one, so this is the teacher's way in.
namespace teachercommand {

struct Console
{
    QIODevice& in;
    QIODevice& out;
    QIODevice& err;
    // Set when in is a terminal: prompts are shown, and this turns the echo of typed
    // characters off (false) and back on (true) around each code word.
    std::function<void(bool on)> echo;
};

// Reads the name, the code word and the code word again, one a line, and stores the
// teacher in the register at registerPath (creating it when missing). Returns the exit
// code: 0 when the teacher is stored.
int makeTeacher(const QString& registerPath, Console& console);

// What --help says of `--teacher` and of `--copy-register-to`.
extern const char* const TeacherOptionHelp;
extern const char* const CopyOptionHelp;

// `lessonplayer --copy-register-to SERVER [FOLDER]`: copies the register file at
// registerPath into the empty register on the server the libpq connection string names,
// once. Returns the exit code: 0 when every row is copied.
int copyRegister(const QString& server, const QString& registerPath, QIODevice& out, QIODevice& err);

// The command line: runs `--teacher [FOLDER]` or `--copy-register-to SERVER [FOLDER]` (the
// register of FOLDER, or of the current folder) and gives the exit code; nothing when the
// arguments ask for the lesson itself.
std::optional<int> run(int argc, char* argv[]);

} // namespace teachercommand
