#pragma once
// Bringing a program's window to its user when the user asked for it from
// outside the window (they started the program again). The program's own
// requests (raise, activate) are what window managers refuse to a window on
// another workspace, so the window manager is told as a pager or a task bar
// tells it when its user clicks a window there.

class QWidget;

namespace velt::forms {

// Shows `window` where its user looks: out of its minimised state, on the
// workspace shown (the window manager switches to the window's workspace),
// on top and active; then the modal window over it, if any, the same way.
// On X11 under a window manager that follows the desktop conventions (EWMH)
// the requests go to it as a pager's; Qt's own requests are made as well,
// and alone elsewhere.
void bringToUser(QWidget* window);

}  // namespace velt::forms
