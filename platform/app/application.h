#pragma once

#include <functional>

namespace plat {

// Ends the program at once (the event loop returns). Tests install a hook instead, so the
// test process goes on and can see that the program asked to end.
void endProgram();
void setEndProgramHook(std::function<void()> hook);

} // namespace plat
