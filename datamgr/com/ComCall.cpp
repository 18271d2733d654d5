#include "datamgr/com/ComCall.h"

#include "platform/com/ErrorInfo.h"

namespace velt::mgr {

velt::com::HRESULT comCall(const char* source, const std::function<void()>& body) {
    velt::com::ClearErrorInfo();
    try {
        body();
        return velt::com::S_OK;
    } catch (const std::exception& e) {
        return velt::com::reportError(velt::com::E_FAIL, e.what(), source);
    } catch (...) {
        return velt::com::reportError(velt::com::E_FAIL, "Unknown error", source);
    }
}

}  // namespace velt::mgr
