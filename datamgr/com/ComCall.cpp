#include "datamgr/com/ComCall.h"

#include "datamgr/core/db/Database.h"
#include "datamgr/core/global/ModuleState.h"
#include "platform/com/ErrorInfo.h"

namespace velt::mgr {

velt::com::HRESULT comCall(const char* source, const std::function<void()>& body) {
    velt::com::ClearErrorInfo();
    try {
        // A moved data source is followed here, before the method takes the
        // connection; the whole method, and every call nested in it through
        // an event loop, then works on that one connection.
        FollowDataSource();
        const SharedConnectionUse use;
        body();
        return velt::com::S_OK;
    } catch (const std::exception& e) {
        return velt::com::reportError(velt::com::E_FAIL, e.what(), source);
    } catch (...) {
        return velt::com::reportError(velt::com::E_FAIL, "Unknown error", source);
    }
}

}  // namespace velt::mgr
