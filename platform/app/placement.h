#pragma once

#include <functional>

class QWidget;

namespace plat {

class Form;

// Windows open centred on the free area of their screen: designed screen positions were
// chosen for 800 by 600 desktops and put windows in a corner of today's screens, and a
// desktop without a window manager leaves a new window in the corner too.
void placeCentredOnScreen(QWidget* window);

// Centres a window over its owner, kept on the owner's screen. Does nothing when the owner
// is not shown (there is nothing to centre on) or is the window itself.
void placeCentredOver(QWidget* window, const QWidget* owner);

// Shows a window modally and returns when it is hidden again (closed by its close box, by
// Escape or by its own handler); the program's other windows take no input meanwhile.
// A window not yet shown opens centred over the owner.
void showModal(Form* window, const QWidget* owner);

// Tests replace the waiting of showModal, so a test can work the window itself. An empty
// hook restores the real modal loop.
void setModalHook(std::function<void(Form*)> hook);

// The window closes on Escape, as its close box does.
void closeOnEscape(QWidget* window);

} // namespace plat
