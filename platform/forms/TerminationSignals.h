#pragma once
// Ending a program from outside (the session ends, kill, Ctrl+C) the way its
// user would end it: the signal is carried into the event loop, where the
// program's own close path runs with everything it saves and tells.
#include <functional>

class QObject;

namespace velt::forms {

// Runs `close` in the event loop of `context` on SIGTERM, SIGINT or SIGHUP.
// One handler per process; a later call replaces the action.
void closeOnTerminationSignals(QObject* context, std::function<void()> close);

}  // namespace velt::forms
