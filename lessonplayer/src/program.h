#pragma once

#include <functional>

// Creating the program's windows in their fixed order, and ending the run.
namespace program {

// Creates every window once, hidden, in the order the program relies on: the sign-in
// window before the lesson window, so the lesson can see that a sign-in is under way.
// A failing creation handler is reported and start-up goes on.
void createWindows();
// Frees the windows (tests run several programs in one process).
void destroyWindows();

// Ends the program at once. Tests replace the ending so the process goes on.
void endProgram();
void setEndProgramHook(std::function<void()> hook);

} // namespace program
