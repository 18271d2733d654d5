#pragma once
// The frame shared by the database methods of the component classes and by
// the dispatchers: opening the shared connection (asking the user whether to
// retry when it fails), beginning a transaction where the method has one,
// doing the work, committing, reporting success with a status and a text.
// On an error the error exit rolls back, reports the failure status with the
// head text, a separator and the error's description, ends the busy state
// and closes the shared record set. An error inside the error exit itself
// escapes as a failed call.
//
// The low-level helpers (database, SQL and subject helpers) show no message
// box: they return or raise their errors, and this frame, a dispatcher or the
// dialog that called them shows the box (Notices.h).

#include "platform/db/BusyRetry.h"

#include <cstdint>
#include <functional>
#include <string>

namespace velt::mgr {

struct MethodFrame {
    const char* successText;
    std::int16_t failureStatus;
    const char* failureHead;
    bool transaction = false;
    char separator = '\n';
    // InsertSearchResult's exit leaves the busy state and the record set alone.
    bool endBusyAndCloseRs = true;
    std::int16_t successStatus = 1;
    // Writers of one row that must not be lost to another program's long
    // write (a search hit, a job-log entry, a subject): when the database
    // stays locked past the busy wait, the whole unit (begin, work, commit)
    // runs again until the busy retry limit has passed (BusyRetryLimit). Only
    // for work that does nothing but write to the database.
    bool retryOnBusy = false;
};

// Runs `work` in the frame and gives the status; `appMsg` receives the
// success or failure text. The frame follows the data source once, before
// the work (EnsureDatabase), and holds the connection for the whole call
// (SharedConnectionUse), its error exit included. `work` may return a status of its own (a method
// with a second success value); kFrameSuccess means "the frame's success".
inline constexpr std::int16_t kFrameSuccess = INT16_MIN;
std::int16_t runMethodFrame(std::string& appMsg, const MethodFrame& frame, const std::function<std::int16_t()>& work);

// Opens gConn on the file of the data source velt2 (ConnectDatabase). When
// the file cannot be opened, asks Retry/Cancel ("MS ACCESS 데이터베이스에
// 연결할 수 없습니다 !!!", "연결 실패") as long as the user answers Retry;
// after Cancel gConn stays in place, closed, and gRs is not created. A file
// that trying again cannot open (ConnectFailure::retryCannotHelp) gets the
// reason instead, which says what to do, with OK only.
void OpenDatabase();

// For a user's request of the menus: EnsureDatabase, and when gConn is
// still not open (an earlier open failed), OpenDatabase again, which tells
// the user why it cannot be opened. True when gConn is open.
bool EnsureOpenDatabase();

// Opens gConn when it does not exist, or again on the new file when the data
// source velt2 names another one than gConn's (FollowDataSource, Database.h;
// only when no use of the connection is active, so inside a call it keeps
// the call's connection). Every method starts with it.
void EnsureDatabase();

// The busy retry of the frames with retryOnBusy: the limit is the setting
// "BusyRetrySeconds" under the VELT key of the registry stand-in, read once
// per process, 600 (10 minutes) when it is not set.
velt::db::BusyRetryOptions busyRetryOptions();

}  // namespace velt::mgr
