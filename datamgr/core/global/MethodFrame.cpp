#include "datamgr/core/global/MethodFrame.h"

#include "datamgr/core/db/Database.h"
#include "datamgr/core/global/Busy.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/global/Notices.h"

namespace velt::mgr {

void OpenDatabase() {
    while (ConnectDatabase()) {
        if (!AskRetryConnection()) return;
    }
}

void EnsureDatabase() {
    FollowDataSource();
    if (!gConn) OpenDatabase();
}

std::int16_t runMethodFrame(std::string& appMsg, const MethodFrame& frame, const std::function<std::int16_t()>& work) {
    bool began = false;
    std::string description;
    try {
        EnsureDatabase();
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
