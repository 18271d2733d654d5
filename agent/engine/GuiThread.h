#pragma once
// Calls from the agent's worker threads onto its user-interface thread (the
// thread of the Qt application object), where its windows live.

#include <functional>

namespace velt::agent {

// Runs `call` on the user-interface thread later and returns at once. On
// that thread itself the call is queued too, so that it never runs inside
// the caller. Without an application object the call runs at once on the
// calling thread (tools and tests that have no windows).
void PostToGuiThread(std::function<void()> call);

// Runs `call` on the user-interface thread and waits until it has returned.
// On that thread itself, or without an application object, it runs at once.
// The user-interface thread must never wait for the calling thread meanwhile.
void SendToGuiThread(std::function<void()> call);

// True on the user-interface thread, and everywhere when no application
// object exists.
bool IsGuiThread();

}  // namespace velt::agent
