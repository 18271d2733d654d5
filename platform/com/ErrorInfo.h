#pragma once
#include <optional>
#include <string>

#include "platform/com/HResult.h"

namespace velt::com {

// The description of a failed call, kept per thread: the object sets it just
// before it returns a failure result, the caller reads it right after. Texts
// are UTF-8.
struct ErrorInfo {
    std::string description;  // what went wrong, e.g. the database driver's text
    std::string source;       // who says so, e.g. "Velt2Mgr.VeltTreeMgr"
};

// Replaces this thread's error description.
void SetErrorInfo(ErrorInfo info);
// Drops it; a method does this as it starts, so that a stale text of an
// earlier call is never read as its own.
void ClearErrorInfo();
// Takes this thread's error description: empty when none is set. Reading
// clears it, so it is read once.
std::optional<ErrorInfo> GetErrorInfo();

// SetErrorInfo, then `hr`: `return reportError(E_FAIL, e.what(), "Velt2Mgr");`
HRESULT reportError(HRESULT hr, std::string description, std::string source = {});

}  // namespace velt::com
