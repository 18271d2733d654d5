#pragma once
// The frame shared by the database methods of the COM classes: open the
// shared connection when it does not exist, begin a transaction where the
// method has one, do the work, commit, report success with a status and a
// text; on an error, the error exit rolls back, reports the failure status
// with the head text, a separator and the error's description, ends the busy
// state and closes the shared record set. An error inside the error exit
// itself escapes as a failed call.

#include "platform/com/BStr.h"
#include "platform/com/HResult.h"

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
};

// Runs `work` in the frame and gives the status. `work` may return a status
// of its own (a method with a second success value); std::nullopt-like -0x8000
// means "the frame's success".
inline constexpr std::int16_t kFrameSuccess = INT16_MIN;
std::int16_t runMethodFrame(velt::com::BStr& lpszAppMsg, const MethodFrame& frame,
                            const std::function<std::int16_t()>& work);

// The body of every COM method: the thread's error info is cleared, and an
// exception that escapes becomes a failed call (E_FAIL) whose description is
// the exception's text.
velt::com::HRESULT comCall(const char* source, const std::function<void()>& body);

}  // namespace velt::mgr
