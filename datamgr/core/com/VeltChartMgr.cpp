/*
 * Exposes the chart procedures as COM methods. Each method refuses a null pRetVal, then runs its
 * procedure inside comCall, so a status arrives through *pRetVal and an escaping exception as a
 * failed HRESULT. Only the menu method prepares anything first: it installs the chart
 * registrations.
 */
#include "datamgr/core/com/VeltChartMgr.h"

#include "datamgr/core/charts/ChartDispatcher.h"
#include "datamgr/core/charts/ChartRegistrations.h"
#include "datamgr/core/charts/MakeChartData.h"
#include "datamgr/core/charts/YearFilter.h"
#include "datamgr/core/com/MethodFrame.h"

namespace velt::mgr {

using velt::com::HRESULT;

namespace {

constexpr const char* kSource = "Velt2Mgr.VeltChartMgr";

}  // namespace

HRESULT VeltChartMgr::SetGlobalFilterString(BStr& lpszAppMsg, std::int32_t& pnSubjectId, std::int16_t* pRetVal) {
    if (!pRetVal) return velt::com::E_POINTER;
    return comCall(kSource, [&] { *pRetVal = charts::SetGlobalFilterString(lpszAppMsg, pnSubjectId); });
}

HRESULT VeltChartMgr::MakeChartData(BStr& lpszAppMsg, std::int32_t& pnSubjectId, BStr& pnChartId,
                                    std::int16_t* pRetVal) {
    if (!pRetVal) return velt::com::E_POINTER;
    return comCall(kSource, [&] { *pRetVal = charts::MakeChartData(lpszAppMsg, pnSubjectId, pnChartId); });
}

HRESULT VeltChartMgr::VeltChartMgrMenu(BStr& lpszAppMsg, std::int32_t& pnSubjectId, std::int16_t& pnMenuIndex,
                                       BStr& pnChartId, BStr& lpszMsg1, BStr& lpszRetMsg1, BStr& lpszRetMsg2,
                                       std::int16_t* pRetVal) {
    if (!pRetVal) return velt::com::E_POINTER;
    return comCall(kSource, [&] {
        // Runs on every menu call, so installing has to be harmless when repeated. It precedes the
        // dispatch and sits inside comCall, so an exception here also becomes a failed call and
        // leaves *pRetVal unwritten.
        charts::installChartRegistrations();
        *pRetVal = charts::VeltChartMgrMenu(lpszAppMsg, pnSubjectId, pnMenuIndex, pnChartId, lpszMsg1, lpszRetMsg1,
                                            lpszRetMsg2);
    });
}

}  // namespace velt::mgr
