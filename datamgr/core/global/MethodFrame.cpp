#include "datamgr/core/global/MethodFrame.h"

#include "datamgr/core/db/Database.h"
#include "datamgr/core/global/Busy.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/global/Notices.h"
#include "platform/win/Registry.h"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>

namespace velt::mgr {

void OpenDatabase() {
    while (const std::optional<ConnectFailure> failure = TryConnectDatabase()) {
        // Trying again cannot open this file: say why and what to do, with
        // no Retry.
        if (failure->retryCannotHelp) {
            ShowConnectionRefused(failure->reason);
            return;
        }
        if (!AskRetryConnection()) return;
    }
}

bool EnsureOpenDatabase() {
    FollowDataSource();
    if (!gConn || !gConn->isOpen()) OpenDatabase();
    return gConn && gConn->isOpen();
}

void EnsureDatabase() {
    FollowDataSource();
    if (!gConn) OpenDatabase();
}

velt::db::BusyRetryOptions busyRetryOptions() {
    static std::once_flag configured;
    std::call_once(configured, [] {
        const std::uint32_t seconds = velt::win::regGetDword(
            velt::win::kVeltRegistryKey, "BusyRetrySeconds",
            static_cast<std::uint32_t>(
                std::chrono::duration_cast<std::chrono::seconds>(velt::db::kDefaultBusyRetryLimit).count()));
        velt::db::setBusyRetryLimit(std::chrono::seconds(seconds));
    });
    return velt::db::BusyRetryOptions{};
}

std::int16_t runMethodFrame(std::string& appMsg, const MethodFrame& frame, const std::function<std::int16_t()>& work) {
    bool began = false;
    std::string description;
    // One run of the method's unit of work: begin, work, commit.
    const auto unit = [&]() -> std::int16_t {
        began = false;
        if (frame.transaction) {
            // A connection that failed to open still exists: BEGIN fails on it,
            // and the rollback below, failing in turn, ends the call. A BEGIN
            // refused on an open connection (a call arriving while another
            // call's transaction is open) must not roll back that other call's
            // work, so it is not marked as begun.
            MgrConnection& conn = sharedConn();
            if (!conn.isOpen()) began = true;
            conn.begin();
            began = true;
        }
        const std::int16_t status = work();
        if (began) {
            sharedConn().commit();
            began = false;
        }
        return status;
    };
    // The call keeps the connection it starts with: a data source that moves
    // meanwhile is followed by the next call, never inside this one (not by a
    // helper's EnsureDatabase in the work, not between attempts of a retry).
    std::optional<SharedConnectionUse> use;
    try {
        EnsureDatabase();
        use.emplace();
        MgrConnection& conn = sharedConn();
        // A unit held up by another program's lock is rolled back and runs
        // again (the retry rolls back what the unit began).
        const std::int16_t status =
            frame.retryOnBusy && conn.isOpen() ? velt::db::retryOnBusy(conn.conn(), unit, busyRetryOptions()) : unit();
        if (status != kFrameSuccess) return status;
        appMsg = frame.successText;
        return frame.successStatus;
    } catch (const std::exception& e) {
        description = e.what();
    }
    // Error exit. A connection that never opened fails the rollback in turn,
    // which ends the call; a BEGIN refused on an open connection (another
    // writer) left nothing to roll back.
    if (began) {
        MgrConnection& conn = sharedConn();
        if (!conn.isOpen() || conn.inTransaction()) conn.rollback();
    }
    appMsg = std::string(frame.failureHead) + frame.separator + description;
    if (frame.endBusyAndCloseRs) {
        EndBusy();
        closeSharedRsIfOpen();
    }
    return frame.failureStatus;
}

}  // namespace velt::mgr
