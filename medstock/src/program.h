#pragma once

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

} // namespace program
