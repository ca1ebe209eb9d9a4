#pragma once

#include <functional>

class QWidget;

namespace plat {
class Form;
}

// Creating the program's windows in their fixed order, showing windows modally, and
// ending the run.
namespace program {

// Sets the application title "Drug", then creates every window once, hidden, in the
// program's order: the main window, the data
// module (which opens the register), the add/edit dialog, search, filter and help. A
// failing creation handler is reported and start-up goes on.
void createWindows();
// Frees the windows (tests run several programs in one process).
void destroyWindows();

// Shows a window modally: the other windows take no input until it is hidden again.
// Tests replace the waiting so a test can work the window itself.
void showModal(plat::Form* form);
void setModalHook(std::function<void(plat::Form*)> hook);

// Moves a window so it opens centred over the main window.
void placeOverMainWindow(QWidget* window);

} // namespace program
