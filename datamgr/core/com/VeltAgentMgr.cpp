/*
 * Forwards the agent's COM calls to the intake and merge procedures, adding no logic of its own
 * beyond the pointer check. A call reports on two channels: the procedure's status goes to
 * *pRetVal, while an exception that escapes it is turned into a failed HRESULT by comCall. The
 * compaction methods have no status, so their failures can show only in the HRESULT. Arguments are
 * passed on by reference, which lets a procedure write into the caller's own variables where the
 * parameter is not const.
 */
#include "datamgr/core/com/VeltAgentMgr.h"

#include "datamgr/core/com/MethodFrame.h"
#include "datamgr/core/intake/AnalyseRawData.h"
#include "datamgr/core/intake/SearchHitStaging.h"
#include "datamgr/core/merge/DatabaseCompaction.h"

namespace velt::mgr {

using velt::com::HRESULT;

namespace {

constexpr const char* kSource = "Velt2Mgr.VeltAgentMgr";

}  // namespace

HRESULT VeltAgentMgr::CompactDB(BStr& sourcePath, BStr& password) {
    return comCall(kSource, [&] { merge::CompactDB(sourcePath, password); });
}

// Apart from pnJobId and pRetVal every parameter is a BStr&, so two swapped arguments would still
// compile. The order has to be checked by eye against intake::InsertSearchResult whenever either
// list changes.
HRESULT VeltAgentMgr::InsertSearchResult(BStr& lpszAppMsg, std::int32_t& pnJobId, BStr& lpszURL, BStr& lpszApplNum,
                                         BStr& lpszApplDate, BStr& lpszPriorityNums, BStr& lpszPriorityDates,
                                         BStr& lpszPatentClass, BStr& lpszTitle, BStr& lpszInventors,
                                         BStr& lpszAssignee, BStr& lpszIpc, BStr& lpszPublicNum, BStr& lpszPublicDate,
                                         BStr& lpszAnnoNum, BStr& lpszAnnoDate, BStr& lpszRegNum, BStr& lpszRegDate,
                                         BStr& lpszFamilies, BStr& lpszAbstract, BStr& lpszCitationsUs,
                                         BStr& lpszCitationsOther, BStr& lpszClaimScope, BStr& lpszUsCodes,
                                         BStr& lpszInventorsCountry, BStr& lpszAssigneesCountry, BStr& lpszFI,
                                         BStr& lpszRv1, BStr& lpszRv2, BStr& lpszRv3, BStr& lpszRv4, BStr& lpszRv5,
                                         std::int16_t* pRetVal) {
    // Refused before comCall is entered, so the thread's error info is not cleared on this path.
    if (!pRetVal) return velt::com::E_POINTER;
    return comCall(kSource, [&] {
        *pRetVal = intake::InsertSearchResult(
            lpszAppMsg, pnJobId, lpszURL, lpszApplNum, lpszApplDate, lpszPriorityNums, lpszPriorityDates,
            lpszPatentClass, lpszTitle, lpszInventors, lpszAssignee, lpszIpc, lpszPublicNum, lpszPublicDate,
            lpszAnnoNum, lpszAnnoDate, lpszRegNum, lpszRegDate, lpszFamilies, lpszAbstract, lpszCitationsUs,
            lpszCitationsOther, lpszClaimScope, lpszUsCodes, lpszInventorsCountry, lpszAssigneesCountry, lpszFI,
            lpszRv1, lpszRv2, lpszRv3, lpszRv4, lpszRv5);
    });
}

HRESULT VeltAgentMgr::AnalyseRawData(BStr& lpszAppMsg, std::int32_t& pnJobId, std::int32_t& pnEstimatedQty,
                                     std::int32_t& pnCollectedQty, BStr& lpszMissingReason, std::int16_t* pRetVal) {
    if (!pRetVal) return velt::com::E_POINTER;
    // The assignment happens only once the procedure has returned; if it throws, *pRetVal keeps
    // the value the caller had put there.
    return comCall(kSource, [&] {
        *pRetVal = intake::AnalyseRawData(lpszAppMsg, pnJobId, pnEstimatedQty, pnCollectedQty, lpszMissingReason);
    });
}

HRESULT VeltAgentMgr::CompactAccessDB(const BStr& sourcePath, const BStr& password) {
    return comCall(kSource, [&] { merge::CompactAccessDB(sourcePath, password); });
}

HRESULT VeltAgentMgr::CompactMyDB(BStr& sourcePath, BStr& password) {
    return comCall(kSource, [&] { merge::CompactMyDB(sourcePath, password); });
}

}  // namespace velt::mgr
