#pragma once

// Creating the program's windows in their fixed order.
namespace program {

// Creates every window once, hidden: the entry screen first (the application's main
// window), then the catalogue window, which opens the start page, the picture window,
// which loads "run.bmp", the about window and, in the full edition, the video window,
// which opens the video. A failing creation handler is reported and start-up goes on.
void createWindows();
// Frees the windows (tests run several programs in one process); the video is closed.
void destroyWindows();
} // namespace program
