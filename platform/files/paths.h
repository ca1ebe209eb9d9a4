#pragma once

#include <QString>
#include <QStringList>

namespace plat {

// The program folder: the course folder, which main() makes the current directory before
// any window (plat::enterCourseFolder). Read once, at the first call; nothing changes the
// current directory after that.
QString programFolder();

// Joins a name stored in a course file ("sub\pic.jpg", "html\Урок 1.htm") to a folder.
// Backslashes and slashes are both separators. When a path component does not exist
// exactly, a sibling whose name differs only in letter case is used, since course
// folders were written on case-insensitive systems. When nothing matches, the plain
// joined path is returned, so the caller's error names the file the data asked for.
// The result always lies inside the folder: "." and ".." parts are resolved, and a ".."
// that would climb out of the folder is dropped.
QString storedPath(const QString& folder, const QString& storedName);

// The parts of path split at separator, "." dropped and each ".." taking away the part
// before it; a ".." with nothing before it is dropped, so the parts never climb above
// where the path starts.
QStringList partsWithin(const QString& path, QChar separator);

// Splits a command line into program and arguments by the usual quoting rules (double
// quotes group, "" inside quotes is a quote); no shell is involved.
QStringList splitCommandLine(const QString& commandLine);

// Starts a program as a new process, not waited for and without a shell. Returns false
// when it could not be started; callers that must not report this ignore the result.
bool startProcess(const QString& program, const QStringList& arguments, const QString& workingFolder = {});

} // namespace plat
