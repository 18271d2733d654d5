#pragma once
// A timer that ends a fetch which takes too long, independent of any event
// loop, so that it also ends a fetch that blocks the user-interface thread.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace velt::agent {

// One timer per fetch window, on a thread of its own that starts with the
// first Arm. Arm and Disarm come from the fetching thread; `onFire` runs on
// the timer's thread when an armed time passes.
class FetchWatchdog {
public:
    explicit FetchWatchdog(std::function<void()> onFire);
    ~FetchWatchdog();
    FetchWatchdog(const FetchWatchdog&) = delete;
    FetchWatchdog& operator=(const FetchWatchdog&) = delete;

    // Fires once after `limit`, unless disarmed first. Re-arming replaces the
    // earlier time.
    void Arm(std::chrono::milliseconds limit);
    // After Disarm returns, `onFire` is not running and will not run until the
    // next Arm.
    void Disarm();

private:
    void Loop();

    std::function<void()> m_onFire;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_armed = false;
    bool m_stop = false;
    std::chrono::steady_clock::time_point m_deadline;
    std::thread m_thread;
};

}  // namespace velt::agent
