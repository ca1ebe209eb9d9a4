#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QAction;
class QWidget;

namespace plat {

// What a program is, as its command line, its start dialog and its folder chooser tell it.
struct CourseProgram
{
    QString command;     // the program file's name: "lessonplayer"
    QString title;       // in Russian, for the start dialog: «Урок»
    QString summary;     // one line of --help
    QStringList files;   // a folder holding any of these (exact names) is a course folder
    QString filesText;   // those files in words: «файл кадров урока wopr1.db»
    QString package;     // its package: the demo course lies in share/<package>/demo
    QString moreOptions; // --help lines of options the program handles itself
    QString desktopId;   // its desktop entry's name without .desktop: "ru.courseware.LessonPlayer"
};

// Whether folder holds any of the files (exact names, no listing of the folder).
bool isCourseFolder(const QString& folder, const QStringList& files);

// Where a start's folder comes from, in this order: the folder on the command line, the
// current folder if it is a course folder, the last folder used if it still is one, and
// otherwise the person, through the start dialog.
enum class FolderSource { Argument, Current, LastUsed, Person };
struct FolderChoice
{
    FolderSource source;
    QString folder; // absolute; empty for Person
};
// lastUsed is asked only when the current folder is not a course folder (it reads the
// settings file).
FolderChoice chooseCourseFolder(const QString& argument, const QString& current,
                                const std::function<QString()>& lastUsed,
                                const std::function<bool(const QString&)>& isCourseFolder);

// --help and --version, answered before the application object is made (no display is
// needed). Returns the exit code when one of them was asked for.
std::optional<int> answerInfoOptions(int argc, char* argv[], const CourseProgram& program);

// Once the application object exists and before any window: reads the folder argument,
// chooses the course folder (asking the person when nothing else gives one), makes it the
// current directory, where every program looks for its files, and remembers it as the
// last used; tells the desktop which entry the windows belong to. Returns the exit code when the program is
// not to go on (a bad command line, a folder that is not there, the start dialog closed).
std::optional<int> enterCourseFolder(const CourseProgram& program);

// The folder last used by this program (QSettings), empty when none.
QString lastUsedCourseFolder(const QString& command);
void rememberCourseFolder(const QString& command, const QString& folder);

// The installed demo course of the program (share/<package>/demo beside the program's
// bin/ folder), or empty when there is none.
QString installedDemoFolder(const CourseProgram& program);

// Copies the demo course into a new folder under the person's documents and makes its
// files writable (the installed copy is read-only). Returns the new folder; throws
// plat::Error naming the folder that could not be made or the file that could not be copied.
QString copyDemoCourse(const QString& demo, const QString& documents, const QString& name);

// «Открыть папку курса…» from a window of the running program: asks for a folder; when one
// is chosen, the program is to start again on it once it has ended its usual way (the
// caller ends it), so every store is closed as at any other end. Returns whether a folder
// was chosen.
bool chooseAnotherCourseFolder(QWidget* parent);
// Forgets the folder chosen, when the program was not ended after all.
void cancelAnotherCourseFolder();
// The command «Открыть папку курса…» (Ctrl+O) of a window: a shortcut of the window; a
// window with a menu adds the action to it, a start screen without one to its context menu
// (Qt::ActionsContextMenu). When a folder is chosen, end runs: the program's usual ending.
QAction* addOpenCourseFolderAction(QWidget* window, std::function<void()> end);

// Called by main() after the program's windows are gone: starts the program again on the
// folder chosen, if any.
void startAgainInChosenFolder();

class FontsAhead;
// main()'s run once the application object exists: enters the course folder
// (enterCourseFolder), then runs the program, which makes and shows its windows and returns
// the event loop's exit code, and once they are gone starts again on a folder chosen
// meanwhile. A program that ends before its windows waits for fonts first, since the
// worker uses the application object.
int runInCourseFolder(const CourseProgram& program, FontsAhead& fonts, const std::function<int()>& run);

} // namespace plat
