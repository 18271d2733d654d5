/*
 * Passes the main program's chart requests to the charts core, each inside comCall and with the
 * core's status stored in *pRetVal. Only the menu method has several texts to return: it gathers
 * them in a ChartMenuTexts, lets the dispatcher change them and copies them back.
 */
#include "datamgr/com/VeltChartMgr.h"

#include "datamgr/com/ComCall.h"
#include "datamgr/com/FamilyLists.h"
#include "datamgr/core/charts/ChartDispatcher.h"
#include "datamgr/core/charts/MakeChartData.h"
#include "datamgr/core/charts/YearFilter.h"

namespace velt::mgr {

using velt::com::HRESULT;

namespace {

constexpr const char* kSource = "Velt2Mgr.VeltChartMgr";

}  // namespace

HRESULT VeltChartMgr::SetGlobalFilterString(BStr& lpszAppMsg, std::int32_t& pnSubjectId, std::int16_t* pRetVal) {
    if (!pRetVal) return velt::com::E_POINTER;
    // The method leaves its message as passed.
    (void)lpszAppMsg;
    return comCall(kSource, [&] { *pRetVal = charts::SetGlobalFilterString(pnSubjectId); });
}

HRESULT VeltChartMgr::MakeChartData(BStr& lpszAppMsg, std::int32_t& pnSubjectId, BStr& pnChartId,
                                    std::int16_t* pRetVal) {
    if (!pRetVal) return velt::com::E_POINTER;
    return comCall(kSource, [&] {
        TextArg appMsg(lpszAppMsg);
        *pRetVal = charts::MakeChartData(appMsg.text, pnSubjectId, pnChartId.toUtf8());
    });
}

HRESULT VeltChartMgr::VeltChartMgrMenu(BStr& lpszAppMsg, std::int32_t& pnSubjectId, std::int16_t& pnMenuIndex,
                                       BStr& pnChartId, BStr& lpszMsg1, BStr& lpszRetMsg1, BStr& lpszRetMsg2,
                                       std::int16_t* pRetVal) {
    if (!pRetVal) return velt::com::E_POINTER;
    return comCall(kSource, [&] {
        // Comes before the dispatcher on every menu call; the other two methods do without it.
        installFamilyLists();
        TextArg appMsg(lpszAppMsg), msg1(lpszMsg1), retMsg1(lpszRetMsg1), retMsg2(lpszRetMsg2);
        // The chart id goes in but is not copied back. With menu index 1, chart "CHT028" and msg1
        // "10-123(456)", the dispatcher splits the text into "10-123" and "456" for the citation
        // builder.
        charts::ChartMenuTexts texts{appMsg.text, pnChartId.toUtf8(), msg1.text, retMsg1.text, retMsg2.text};
        *pRetVal = charts::VeltChartMgrMenu(pnSubjectId, pnMenuIndex, texts);
        // Reached only when the dispatcher returns; if it throws, the four TextArg texts keep what
        // they held.
        appMsg.text = texts.appMsg;
        msg1.text = texts.msg1;
        retMsg1.text = texts.retMsg1;
        retMsg2.text = texts.retMsg2;
    });
}

}  // namespace velt::mgr
