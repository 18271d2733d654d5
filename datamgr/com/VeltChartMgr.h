/*
 * Declares the component behind the main program's chart calls; it has no data members and
 * overrides the methods of _VeltChartMgr.
 */
#pragma once
// Class VeltChartMgr: the main program's chart requests (year filter, the
// dialog-less charts, the chart-menu dispatcher).

#include "platform/com/ComObject.h"
#include "shared/Velt2MgrInterfaces.h"

namespace velt::mgr {

class VeltChartMgr : public velt::com::ComObject<_VeltChartMgr, IID__VeltChartMgr> {
public:
    using BStr = velt::com::BStr;
    velt::com::HRESULT SetGlobalFilterString(BStr& lpszAppMsg, std::int32_t& pnSubjectId,
                                             std::int16_t* pRetVal) override;
    velt::com::HRESULT MakeChartData(BStr& lpszAppMsg, std::int32_t& pnSubjectId, BStr& pnChartId,
                                     std::int16_t* pRetVal) override;
    // The status is the dispatcher's chart result: 1 for the value chart "CHT100" at menu index 0,
    // and -1 when the database cannot be opened or after a comment is saved.
    velt::com::HRESULT VeltChartMgrMenu(BStr& lpszAppMsg, std::int32_t& pnSubjectId, std::int16_t& pnMenuIndex,
                                        BStr& pnChartId, BStr& lpszMsg1, BStr& lpszRetMsg1, BStr& lpszRetMsg2,
                                        std::int16_t* pRetVal) override;
};

}  // namespace velt::mgr
