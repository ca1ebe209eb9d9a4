#pragma once

#include <functional>

namespace plat {

// Ends the program at once (the event loop returns). Tests install a hook instead, so the
// test process goes on and can see that the program asked to end.
void endProgram();
void setEndProgramHook(std::function<void()> hook);

// Makes Qt's own texts Russian: standard dialogs and buttons, the media player's messages
// and the web view's context menu. Loads the Russian catalogues Qt ships (qtbase,
// qtmultimedia, qtwebengine; Debian's qt6-translations-l10n) from Qt's translations folder.
// Call in main() right after the application object is made, before any window: texts
// are translated when a control is made. Returns how many catalogues were found; a
// missing one leaves its texts English.
int loadRussianQtTranslations();

} // namespace plat
