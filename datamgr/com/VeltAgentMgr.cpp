/*
 * Carries the agent's calls into the data manager's core functions. Each method hands comCall the
 * source name and a lambda holding the work, and what comCall gives back becomes the method's
 * HRESULT. Text arguments are turned into UTF-8 on the way in. The two intake methods answer on
 * two levels, the HRESULT for the call and *pRetVal for the status of the core function, so they
 * refuse a null pRetVal before doing anything else. No state is kept here between calls.
 */
#include "datamgr/com/VeltAgentMgr.h"

#include "datamgr/com/ComCall.h"
#include "datamgr/core/db/DatabaseCompaction.h"
#include "datamgr/core/intake/AnalyseRawData.h"
#include "datamgr/core/intake/SearchHitStaging.h"

namespace velt::mgr {

using velt::com::HRESULT;

namespace {

constexpr const char* kSource = "Velt2Mgr.VeltAgentMgr";

}  // namespace

// Like CompactAccessDB and CompactMyDB, this has no status argument, so the HRESULT is the
// caller's only answer.
HRESULT VeltAgentMgr::CompactDB(BStr& sourcePath, BStr& password) {
    // The qualified name is needed: inside the class a plain CompactDB finds this member first,
    // not the free function of the same name.
    return comCall(kSource, [&] { velt::mgr::CompactDB(sourcePath.toUtf8(), password.toUtf8()); });
}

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
    // Checked outside comCall, so a null pointer ends the call before a hit is built or the core
    // is called.
    if (!pRetVal) return velt::com::E_POINTER;
    return comCall(kSource, [&] {
        TextArg appMsg(lpszAppMsg);
        // The fields are filled by position and every value is a string, so a swapped pair such as
        // lpszPublicNum and lpszPublicDate would still compile and land in the wrong fields. Keep
        // this order in step with the fields of SearchHit.
        intake::SearchHit hit{lpszURL.toUtf8(),
                              lpszApplNum.toUtf8(),
                              lpszApplDate.toUtf8(),
                              lpszPriorityNums.toUtf8(),
                              lpszPriorityDates.toUtf8(),
                              lpszPatentClass.toUtf8(),
                              lpszTitle.toUtf8(),
                              lpszInventors.toUtf8(),
                              lpszAssignee.toUtf8(),
                              lpszIpc.toUtf8(),
                              lpszPublicNum.toUtf8(),
                              lpszPublicDate.toUtf8(),
                              lpszAnnoNum.toUtf8(),
                              lpszAnnoDate.toUtf8(),
                              lpszRegNum.toUtf8(),
                              lpszRegDate.toUtf8(),
                              lpszFamilies.toUtf8(),
                              lpszAbstract.toUtf8(),
                              lpszCitationsUs.toUtf8(),
                              lpszCitationsOther.toUtf8(),
                              lpszClaimScope.toUtf8(),
                              lpszUsCodes.toUtf8(),
                              lpszInventorsCountry.toUtf8(),
                              lpszAssigneesCountry.toUtf8(),
                              lpszFI.toUtf8(),
                              lpszRv1.toUtf8(),
                              lpszRv2.toUtf8(),
                              lpszRv3.toUtf8(),
                              lpszRv4.toUtf8(),
                              lpszRv5.toUtf8()};
        // Taken before the call because the core may rewrite the list in hit; without this copy
        // there would be nothing to compare with afterwards.
        const std::string priorityNums = hit.priorityNums;
        // The hit's texts are taken by the call, not copied; its priority
        // list stays, and a lone "-" there comes back emptied.
        *pRetVal = intake::InsertSearchResult(appMsg.text, pnJobId, std::move(hit));
        // The caller's string is replaced only when the list differs: "-" sent and "" left in hit
        // gives the caller "", while a list that is unchanged leaves the caller's string
        // untouched.
        if (hit.priorityNums != priorityNums) lpszPriorityNums.assignUtf8(hit.priorityNums);
    });
}

HRESULT VeltAgentMgr::AnalyseRawData(BStr& lpszAppMsg, std::int32_t& pnJobId, std::int32_t& pnEstimatedQty,
                                     std::int32_t& pnCollectedQty, BStr& lpszMissingReason, std::int16_t* pRetVal) {
    // The analysis does not start without a place for its status.
    if (!pRetVal) return velt::com::E_POINTER;
    return comCall(kSource, [&] {
        // The quantities and the reason are neither read nor changed.
        (void)pnEstimatedQty;
        (void)pnCollectedQty;
        (void)lpszMissingReason;
        TextArg appMsg(lpszAppMsg);
        *pRetVal = intake::AnalyseRawData(appMsg.text, pnJobId);
    });
}

HRESULT VeltAgentMgr::CompactAccessDB(const BStr& sourcePath, const BStr& password) {
    // Qualified for the same reason as in CompactDB; the member of this name would otherwise hide
    // the free function.
    return comCall(kSource, [&] { velt::mgr::CompactAccessDB(sourcePath.toUtf8(), password.toUtf8()); });
}

HRESULT VeltAgentMgr::CompactMyDB(BStr& sourcePath, BStr& password) {
    return comCall(kSource, [&] { velt::mgr::CompactMyDB(sourcePath.toUtf8(), password.toUtf8()); });
}

}  // namespace velt::mgr
