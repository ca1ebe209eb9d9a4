#pragma once

#include <QObject>

#include <functional>
#include <thread>

namespace plat {

// Runs work on the GUI thread once the windows shown so far are on screen and painted, or
// soon if none is waiting to appear: what a program's first window does not show waits
// until that window is up. A window that never appears (started minimised) holds the work
// up for two seconds at most. The work is dropped if context is destroyed first.
void whenWindowsShown(QObject* context, std::function<void()> work);

// Setting up fonts is the largest single cost of a first window with text in it: fontconfig
// parses its configuration and reads its font list, then Qt registers every font. Made
// before the application object, this starts fontconfig on a worker while the main thread
// connects to the display; applicationMade() has the same worker register the fonts with Qt
// while the main thread builds its first window. Looking up faces on the worker as well
// was tried and made start-up slower: the worker's share of two processors was taken from
// the main thread and the display server, and each thread opens the faces it draws with.
class FontsAhead
{
public:
    FontsAhead();
    ~FontsAhead();
    FontsAhead(const FontsAhead&) = delete;
    FontsAhead& operator=(const FontsAhead&) = delete;

    // Call once the QGuiApplication exists.
    void applicationMade();
    // Waits for the worker. Done when the event loop ends; a program that ends before its
    // event loop ran calls it before the application object goes, which the worker uses.
    void wait();

private:
    std::thread m_worker;
};

} // namespace plat
