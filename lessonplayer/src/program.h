#pragma once

// Creating the program's windows in their fixed order.
namespace program {

// Creates every window once, hidden, in the order the program relies on: the sign-in
// window before the lesson window, so the lesson can see that a sign-in is under way.
// A failing creation handler is reported and start-up goes on.
void createWindows();
// Frees the windows (tests run several programs in one process).
void destroyWindows();
} // namespace program
