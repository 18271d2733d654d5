#pragma once
// Ending a program from outside (the session ends, kill, Ctrl+C) the way its
// user would end it: the signal is carried into the event loop, where the
// program's own close path runs with everything it saves and tells.
#include <functional>

class QObject;
class QWidget;

namespace velt::forms {

// Runs `close` in the event loop of `context` on SIGTERM, SIGINT or SIGHUP.
// One handler per process; a later call replaces the action.
void closeOnTerminationSignals(QObject* context, std::function<void()> close);

// A step run in the signal handler itself, before the event loop hears of
// the signal: for what must not wait for the event loop, which may be
// waiting itself (stopping the waits for another program's lock). It must
// be async-signal-safe (a store to a lock-free atomic).
void onTerminationSignalsAtOnce(void (*step)());

// The end a signal asked for waits for `box` (a message box or a dialog of
// another kind that only its user can answer): once it is answered (hidden
// or gone) the action of closeOnTerminationSignals runs again from the
// event loop, as if the signal came then, so that the end goes on without
// a second signal. Asked twice for one box, it runs once.
void endAgainOnceAnswered(QWidget* box);

// Closes the program's shown forms as their close boxes would, the modal one
// on top first and `mainWindow` (if given) last: each may ask about what its
// closing would drop, and its user may stay, which stops the closing there.
// A message box or a dialog of another kind on top comes forward and waits
// for its answer. True when every form closed.
bool closeFormsAsTheirCloseBoxes(QWidget* mainWindow = nullptr);

}  // namespace velt::forms
