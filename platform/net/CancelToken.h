#pragma once
// A flag that one thread sets to end a transfer another thread is blocked in.

#include <atomic>
#include <mutex>

namespace velt::net {

namespace detail {
struct CancelAccess;
}

// Threading: cancel(), isCancelled() and reset() may be called from any
// thread at any time. The token only asks: the thread that runs the transfer
// notices it (at once when the transfer is waiting on the network), ends the
// transfer, frees it and returns ErrorKind::Cancelled. Nobody but that thread
// ever touches the transfer.
//
// Ownership: the caller owns the token and keeps it alive while a transfer
// that was given it runs. A token serves one transfer at a time; it stays
// set until reset(), so a token cancelled before a transfer starts makes
// that transfer return Cancelled without connecting.
class CancelToken {
public:
    CancelToken() = default;
    CancelToken(const CancelToken&) = delete;
    CancelToken& operator=(const CancelToken&) = delete;

    void cancel();
    bool isCancelled() const { return m_cancelled.load(std::memory_order_acquire); }
    void reset() { m_cancelled.store(false, std::memory_order_release); }

private:
    friend struct detail::CancelAccess;
    std::atomic<bool> m_cancelled{false};
    std::mutex m_mutex;        // guards m_waiter
    void* m_waiter = nullptr;  // the running transfer's wait handle, to wake it
};

}  // namespace velt::net
