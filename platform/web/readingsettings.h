#pragma once

#include <QString>

// What a reader's page views remember between runs, in the program's own settings
// (QSettings "courseware"/<application name>): the page size, the same for every page of
// the program, and the last page read in each course folder.
namespace plat {

inline constexpr double SmallestZoom = 0.3;
inline constexpr double LargestZoom = 3.0;

// The next page size up (direction > 0) or down from current, in the steps a browser
// takes; the smallest and largest stay as they are.
double nextZoom(double current, int direction);

// The page size last chosen: 1 when none was, or what is stored is not a number; one
// beyond the steps is taken as the nearest end.
double rememberedZoom();
void rememberZoom(double factor);

// The full path of the page last shown from the course folder, or empty when there is
// none, or the file is no longer there, or is not a file inside the folder (a settings
// file edited by hand leads nowhere else on the disk).
QString rememberedPage(const QString& courseFolder);
// Remembers the page (its full path) for the course folder; a page outside the folder
// (a site a link led to) is not remembered, and the one before it stays.
void rememberPage(const QString& courseFolder, const QString& page);

} // namespace plat
