#pragma once

class QWidget;

namespace yipp {

// On X11 Qt names its hidden, never-mapped client-leader window as the transient parent of every
// parentless pop-up and dialog it shows, and window managers such as Mutter reject that window
// as invalid. Called after each show, this takes the name away from a window that has no parent
// window of its own, so it stands alone. Elsewhere it does nothing.
void dropHiddenTransientParent(QWidget& window);

}  // namespace yipp
