#pragma once

#include <QObject>

#include <functional>

namespace plat {

// Runs work on the GUI thread once the windows shown so far are on screen and painted, or
// soon if none is waiting to appear: what a program's first window does not show waits
// until that window is up. A window that never appears (started minimised) holds the work
// up for two seconds at most. The work is dropped if context is destroyed first.
void whenWindowsShown(QObject* context, std::function<void()> work);

} // namespace plat
