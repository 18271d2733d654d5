/*
 * One lazily started thread sleeps on a condition variable and compares the steady clock with a
 * deadline. Arming, disarming and stopping change fields under the shared mutex, which the thread
 * reads again after each wake.
 */
#include "agent/engine/FetchWatchdog.h"

#include <utility>

namespace velt::agent {

FetchWatchdog::FetchWatchdog(std::function<void()> onFire) : m_onFire(std::move(onFire)) {}

FetchWatchdog::~FetchWatchdog() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) m_thread.join();
}

void FetchWatchdog::Arm(std::chrono::milliseconds limit) {
    {
        std::lock_guard lock(m_mutex);
        m_armed = true;
        m_deadline = std::chrono::steady_clock::now() + limit;
        if (!m_thread.joinable()) m_thread = std::thread([this] { Loop(); });
    }
    m_wake.notify_all();
}

void FetchWatchdog::Disarm() {
    // onFire runs under the lock, so taking it waits for a firing to end.
    std::lock_guard lock(m_mutex);
    m_armed = false;
}

void FetchWatchdog::Loop() {
    std::unique_lock lock(m_mutex);
    while (!m_stop) {
        if (!m_armed) {
            m_wake.wait(lock);
        } else if (std::chrono::steady_clock::now() >= m_deadline) {
            // Cleared before the call, so one arming fires once. The lock stays held meanwhile, so
            // the callback must not call Arm or Disarm.
            m_armed = false;
            m_onFire();
        } else {
            m_wake.wait_until(lock, m_deadline);
        }
    }
}

}  // namespace velt::agent
