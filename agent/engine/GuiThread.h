#pragma once
// Posting calls from the agent's worker threads onto its user-interface
// thread (the thread of the Qt application object), where its windows live.
// (A call that must wait for its answer goes through the forms runtime's
// runOnGuiThread, on the windows' side.)

#include <functional>

namespace velt::agent {

// Runs `call` on the user-interface thread later and returns at once. On
// that thread itself the call is queued too, so that it never runs inside
// the caller. Without an application object the call runs at once on the
// calling thread (tools and tests that have no windows).
void PostToGuiThread(std::function<void()> call);

}  // namespace velt::agent
