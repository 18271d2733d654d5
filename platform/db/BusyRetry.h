#pragma once
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

#include <chrono>
#include <functional>
#include <type_traits>
#include <utility>

namespace velt::db {

// Trying again when another program holds the database's write lock.
//
// A statement waits for another connection's lock up to the connection's busy
// timeout (30 s) and then fails with "database is locked". A long job of
// another program can hold the lock for longer, and a writer that must not
// lose what it writes (a search hit arriving, an entry of the job log) then
// tries again, until the work is done or the retry limit has passed since the
// first attempt. The limit is one setting per process: kDefaultBusyRetryLimit
// unless a program sets another (from its settings) at start.

inline constexpr std::chrono::milliseconds kDefaultBusyRetryLimit = std::chrono::minutes(10);

std::chrono::milliseconds busyRetryLimit();
void setBusyRetryLimit(std::chrono::milliseconds limit);

// A program's end that must not wait for another program's lock (the
// search agent's, which ends within seconds of any signal) bounds every
// wait for a lock from then on, in every connection of the process: a lock
// given back within kLockWaitAtEnd of the end's start is still taken (the
// work in hand is finished), and past it a statement that meets the lock
// fails busy at once and is not tried again. What it would have written
// stays unwritten, as after a crash; the caller says nothing of it as done.
// Async-signal-safe (a signal handler may call it); the first call counts.
inline constexpr std::chrono::milliseconds kLockWaitAtEnd = std::chrono::seconds(2);
void stopWaitingForLocks();
// True once the end's bound has passed.
bool waitsForLocksStopped();

struct BusyRetryOptions {
    // Counted from the first attempt; 0 tries once.
    std::chrono::milliseconds limit = busyRetryLimit();
    // Called after each busy failure, before the next attempt, with the
    // number of failed attempts so far (for a caller's progress or a test).
    std::function<void(int failedAttempts, const DbError& error)> onBusy;
};

// For tests and benchmarks: called on the retrying thread after every busy
// failure that is tried again, of every retry in the process, after the
// options' own onBusy. Not thread-safe to set while retries run; pass {} to
// remove it.
void setBusyRetryObserver(std::function<void(int failedAttempts, const DbError& error)> observer);

namespace detail {

// The bookkeeping of retryOnBusy(): deadline, the busy timeout of each
// attempt (never past the deadline) and the pause between attempts. The
// connection is marked in use (ConnectionUse) from the first attempt until
// its own busy timeout is given back: the work retried must not close,
// reopen or replace it.
class BusyRetryLoop {
public:
    BusyRetryLoop(Connection& conn, BusyRetryOptions options);
    ~BusyRetryLoop();  // gives the connection its own busy timeout back
    BusyRetryLoop(const BusyRetryLoop&) = delete;
    BusyRetryLoop& operator=(const BusyRetryLoop&) = delete;

    void beginAttempt();
    // After a failed attempt: true to try again (the attempt's transaction is
    // rolled back), false to let the error pass on.
    bool tryAgain(const DbError& error);

private:
    Connection& m_conn;
    ConnectionUse m_use;
    BusyRetryOptions m_options;
    std::chrono::milliseconds m_ownTimeout;
    std::chrono::steady_clock::time_point m_deadline;
    bool m_retryable;
    int m_failures = 0;
};

}  // namespace detail

// Runs `work` and returns its result; when it fails with a busy error
// (DbError::isBusy()), rolls back the transaction it left open on `conn` and
// runs it again, until it succeeds or options.limit has passed; then the last
// error passes on. Any other error passes on at once.
//
// `work` must be a whole unit that can run again: one statement, or its own
// transaction (begin to commit) on `conn`, with no effect outside the
// database before it commits. Called while `conn` is already inside a
// transaction, `work` runs once: undoing it would undo the caller's work too.
template <typename Work>
std::invoke_result_t<Work&> retryOnBusy(Connection& conn, Work&& work, BusyRetryOptions options = {}) {
    detail::BusyRetryLoop loop(conn, std::move(options));
    for (;;) {
        loop.beginAttempt();
        try {
            return work();
        } catch (const DbError& e) {
            if (!loop.tryAgain(e)) throw;
        }
    }
}

}  // namespace velt::db
