#pragma once

class QWidget;

// Creating the textbook's windows in their fixed order, and ending the run.
namespace program {

// Sets the application title and creates every window once, hidden, in the order the
// program relies on: the main window first (it is the main window because it is first),
// then help, splash, theory test and practice test. Each creation handler reads its files;
// one that fails is reported, naming the file, and start-up goes on with the next window.
void createWindows();
// Frees the windows (tests run several programs in one process).
void destroyWindows();

// The program's windows record when they become active, so that a window that closes
// while it is active can hand the focus back to the one active before it. A window manager
// would do this, but without one (a kiosk session, a virtual display) nothing takes the
// focus and F1 would find no active window to answer from.
void noteActivated(QWidget* window);
void handBackFocus(QWidget* leaving);
} // namespace program
