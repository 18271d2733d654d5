/*
 * Bounds the wait for a locked database by two clocks: each retry loop's own deadline and one
 * process-wide end mark. Before an attempt the loop cuts the connection's busy timeout to the time
 * left; after a busy failure it rolls back, reports and pauses. Limit and end mark are atomics,
 * the observer a plain function object without a lock.
 */
#include "platform/db/BusyRetry.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include <time.h>

namespace velt::db {

namespace {

std::atomic<std::chrono::milliseconds::rep> gLimit{kDefaultBusyRetryLimit.count()};
// When the end began (steady clock, ns; 0 while it has not).
std::atomic<long long> gEndBegan{0};
// A lock inside the atomic could deadlock a signal handler that interrupted its holder.
static_assert(std::atomic<long long>::is_always_lock_free);

long long steadyNow() {
    struct timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    // The added 1 keeps a reading from being 0, which means not begun in gEndBegan; it cancels out
    // in differences.
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec + 1;
}

// Between attempts: a busy error that came without waiting (a snapshot that
// another writer made stale) must not turn into a busy loop.
constexpr std::chrono::milliseconds kPause{20};

std::function<void(int, const DbError&)>& observer() {
    static std::function<void(int, const DbError&)> f;
    return f;
}

}  // namespace

void setBusyRetryObserver(std::function<void(int failedAttempts, const DbError& error)> f) {
    observer() = std::move(f);
}

std::chrono::milliseconds busyRetryLimit() {
    return std::chrono::milliseconds(gLimit.load());
}

void setBusyRetryLimit(std::chrono::milliseconds limit) {
    gLimit.store(std::max<std::chrono::milliseconds::rep>(0, limit.count()));
}

void stopWaitingForLocks() {
    long long unset = 0;
    gEndBegan.compare_exchange_strong(unset, steadyNow());
}

bool waitsForLocksStopped() {
    const long long began = gEndBegan.load();
    return began != 0 &&
           steadyNow() - began >= std::chrono::duration_cast<std::chrono::nanoseconds>(kLockWaitAtEnd).count();
}

namespace detail {

BusyRetryLoop::BusyRetryLoop(Connection& conn, BusyRetryOptions options)
    : m_conn(conn),
      m_use(conn),
      m_options(std::move(options)),
      m_ownTimeout(conn.busyTimeout()),
      m_deadline(std::chrono::steady_clock::now() + m_options.limit),
      m_retryable(!conn.inTransaction()) {}

BusyRetryLoop::~BusyRetryLoop() {
    try {
        if (m_conn.busyTimeout() != m_ownTimeout) m_conn.setBusyTimeout(m_ownTimeout);
    } catch (...) {
    }
}

void BusyRetryLoop::beginAttempt() {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(m_deadline - std::chrono::steady_clock::now());
    // With 12 s left and an own timeout of 30 s the attempt waits up to 12 s; past the deadline
    // the negative rest becomes 0.
    const auto timeout = std::clamp(left, std::chrono::milliseconds(0), m_ownTimeout);
    if (timeout != m_conn.busyTimeout()) m_conn.setBusyTimeout(timeout);
}

bool BusyRetryLoop::tryAgain(const DbError& error) {
    if (!error.isBusy() || !m_retryable || waitsForLocksStopped()) return false;
    // No transaction was open when the loop was made (m_retryable), so one open now is the
    // attempt's own.
    if (m_conn.inTransaction()) {
        try {
            m_conn.rollback();
        } catch (...) {
            return false;
        }
    }
    ++m_failures;
    const auto now = std::chrono::steady_clock::now();
    if (now >= m_deadline || waitsForLocksStopped()) return false;
    if (m_options.onBusy) m_options.onBusy(m_failures, error);
    if (observer()) observer()(m_failures, error);
    // With 5 ms left the pause is 5 ms, not 20; a negative rest does not sleep.
    std::this_thread::sleep_for(std::min(
        kPause, std::chrono::duration_cast<std::chrono::milliseconds>(m_deadline - std::chrono::steady_clock::now())));
    return true;
}

}  // namespace detail

}  // namespace velt::db
