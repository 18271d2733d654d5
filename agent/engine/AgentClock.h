#pragma once
// The present time as the agent's reservations and jobs see it.

#include <ctime>
#include <functional>

namespace velt::agent {

// Seconds since 1970, from the system clock unless a test put another clock
// in place. Any thread.
std::time_t AgentNow();

// Replaces the clock; an empty function restores the system clock. For
// tests: set it before the threads that read it start, or while they wait.
void SetAgentClock(std::function<std::time_t()> clock);

}  // namespace velt::agent
