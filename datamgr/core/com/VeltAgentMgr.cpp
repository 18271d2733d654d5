#include "datamgr/core/com/VeltAgentMgr.h"

#include "datamgr/core/com/MethodFrame.h"

namespace velt::mgr {

using velt::com::HRESULT;

namespace {

constexpr const char* kSource = "Velt2Mgr.VeltAgentMgr";

const MethodFrame kInsertSearchResult{"Succeed in InsertSearchResult", 4, "Error in InsertSearchResult", false,
                                      '\r', false};
const MethodFrame kAnalyseRawData{"Succeed in AnalyseRawData", 2, "Error in AnalyseRawData", false};

}  // namespace

HRESULT VeltAgentMgr::CompactDB(BStr&, BStr&)
{
    return comCall(kSource, [] { notBuiltYet("CompactDB"); });
}

HRESULT VeltAgentMgr::InsertSearchResult(BStr& lpszAppMsg, std::int32_t&, BStr&, BStr&, BStr&, BStr&, BStr&,
                                         BStr&, BStr&, BStr&, BStr&, BStr&, BStr&, BStr&, BStr&, BStr&, BStr&,
                                         BStr&, BStr&, BStr&, BStr&, BStr&, BStr&, BStr&, BStr&, BStr&, BStr&,
                                         BStr&, BStr&, BStr&, BStr&, BStr&, std::int16_t* pRetVal)
{
    if (!pRetVal)
        return velt::com::E_POINTER;
    return comCall(kSource, [&] {
        *pRetVal = runMethodFrame(lpszAppMsg, kInsertSearchResult,
                                  []() -> std::int16_t { notBuiltYet("InsertSearchResult"); });
    });
}

HRESULT VeltAgentMgr::AnalyseRawData(BStr& lpszAppMsg, std::int32_t&, std::int32_t&, std::int32_t&, BStr&,
                                     std::int16_t* pRetVal)
{
    if (!pRetVal)
        return velt::com::E_POINTER;
    return comCall(kSource, [&] {
        *pRetVal = runMethodFrame(lpszAppMsg, kAnalyseRawData,
                                  []() -> std::int16_t { notBuiltYet("AnalyseRawData"); });
    });
}

HRESULT VeltAgentMgr::CompactAccessDB(const BStr&, const BStr&)
{
    return comCall(kSource, [] { notBuiltYet("CompactAccessDB"); });
}

HRESULT VeltAgentMgr::CompactMyDB(BStr&, BStr&)
{
    return comCall(kSource, [] { notBuiltYet("CompactMyDB"); });
}

}  // namespace velt::mgr
