#include "datamgr/core/com/VeltChartMgr.h"

#include "datamgr/core/com/MethodFrame.h"

namespace velt::mgr {

using velt::com::HRESULT;

namespace {

constexpr const char* kSource = "Velt2Mgr.VeltChartMgr";

const MethodFrame kMakeChartData{"Succeed in MakeChartData", 10000, "Error in MakeChartData", true};

}  // namespace

HRESULT VeltChartMgr::SetGlobalFilterString(BStr&, std::int32_t&, std::int16_t* pRetVal)
{
    if (!pRetVal)
        return velt::com::E_POINTER;
    return comCall(kSource, [] { notBuiltYet("SetGlobalFilterString"); });
}

HRESULT VeltChartMgr::MakeChartData(BStr& lpszAppMsg, std::int32_t&, BStr&, std::int16_t* pRetVal)
{
    if (!pRetVal)
        return velt::com::E_POINTER;
    return comCall(kSource, [&] {
        *pRetVal = runMethodFrame(lpszAppMsg, kMakeChartData,
                                  []() -> std::int16_t { notBuiltYet("MakeChartData"); });
    });
}

HRESULT VeltChartMgr::VeltChartMgrMenu(BStr&, std::int32_t&, std::int16_t&, BStr&, BStr&, BStr&, BStr&,
                                       std::int16_t* pRetVal)
{
    if (!pRetVal)
        return velt::com::E_POINTER;
    return comCall(kSource, [] { notBuiltYet("VeltChartMgrMenu"); });
}

}  // namespace velt::mgr
