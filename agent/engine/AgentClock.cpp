/*
 * Supplies the engine's time through a replaceable function guarded by a mutex.
 */
#include "agent/engine/AgentClock.h"

#include <mutex>

namespace velt::agent {

namespace {
std::mutex g_clockMutex;
std::function<std::time_t()> g_clock;
}  // namespace

std::time_t AgentNow() {
    // Copied under the lock but called after its release, so a clock that itself calls
    // SetAgentClock cannot deadlock.
    std::function<std::time_t()> clock;
    {
        std::lock_guard lock(g_clockMutex);
        clock = g_clock;
    }
    return clock ? clock() : std::time(nullptr);
}

void SetAgentClock(std::function<std::time_t()> clock) {
    std::lock_guard lock(g_clockMutex);
    g_clock = std::move(clock);
}

}  // namespace velt::agent
