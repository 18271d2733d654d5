/*
 * Keeps a failed call's description in one thread-local slot, so no lock is needed and a text set
 * on one thread is never seen on another.
 */
#include "platform/com/ErrorInfo.h"

#include <utility>

namespace velt::com {

namespace {
thread_local std::optional<ErrorInfo> tErrorInfo;
}

void SetErrorInfo(ErrorInfo info) {
    tErrorInfo = std::move(info);
}

void ClearErrorInfo() {
    tErrorInfo.reset();
}

std::optional<ErrorInfo> GetErrorInfo() {
    return std::exchange(tErrorInfo, std::nullopt);
}

HRESULT reportError(HRESULT hr, std::string description, std::string source) {
    SetErrorInfo({std::move(description), std::move(source)});
    return hr;
}

}  // namespace velt::com
