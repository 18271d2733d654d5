/*
 * Begins a write transaction by retrying conn.begin() under a shortened busy timeout, so that
 * control comes back between tries to a callback that moves the progress bar and repaints. On
 * success and failure alike, the connection's own timeout returns before the progress text is
 * cleared.
 */
#include "datamgr/core/global/WriterWait.h"

#include "datamgr/core/global/MethodFrame.h"
#include "datamgr/core/global/Progress.h"
#include "datamgr/core/global/PumpEvents.h"
#include "platform/db/BusyRetry.h"

#include <algorithm>
#include <string>

namespace velt::mgr {

namespace {

// The connection's own busy timeout again when the wait ends, however it
// ends.
class SliceTimeout {
public:
    explicit SliceTimeout(velt::db::Connection& conn) : m_conn(conn), m_own(conn.busyTimeout()) {
        // An own timeout of 30 s becomes 500 ms, while one of 200 ms stays.
        m_conn.setBusyTimeout(std::min(m_own, kWriterWaitSlice));
    }
    ~SliceTimeout() {
        // An exception leaving a destructor would end the process.
        try {
            m_conn.setBusyTimeout(m_own);
        } catch (...) {
        }
    }
    SliceTimeout(const SliceTimeout&) = delete;
    SliceTimeout& operator=(const SliceTimeout&) = delete;

private:
    velt::db::Connection& m_conn;
    std::chrono::milliseconds m_own;
};

}  // namespace

void BeginWaitingForWriters(velt::db::Connection& conn) {
    bool waited = false;
    velt::db::BusyRetryOptions options = busyRetryOptions();
    options.onBusy = [&waited](int, const velt::db::DbError&) {
        waited = true;
        SetProgressText(kWaitingForWriterText);
        StepProgress();
        RepaintWindows();
    };
    const auto clearText = [&waited] {
        // If the first try succeeds, the bar keeps its caller's text.
        if (waited) SetProgressText(std::string());
    };
    try {
        SliceTimeout slices(conn);
        velt::db::retryOnBusy(conn, [&conn] { conn.begin(); }, options);
    } catch (...) {
        clearText();
        throw;
    }
    clearText();
}

}  // namespace velt::mgr
