/*
 * Declares the component through which the agent stages search hits, has them analysed and
 * compacts databases. The class adds no data members, so its calls share nothing through the
 * object. Every method overrides one of _VeltAgentMgr, and a signature changed here alone stops
 * the build.
 */
#pragma once
// Class VeltAgentMgr: the search agent's entry into the data manager (hits of
// a job, their analysis, compaction of the database file). Answers its
// interface id and the two earlier ids with the same interface.

#include "platform/com/ComObject.h"
#include "shared/Velt2MgrInterfaces.h"

namespace velt::mgr {

// The base takes the interface first and then the ids it answers to; dropping one of the last two
// would turn away a client that still asks by that id.
class VeltAgentMgr
    : public velt::com::ComObject<_VeltAgentMgr, IID__VeltAgentMgr, IID_VeltAgentMgr___v0, IID_VeltAgentMgr___v1> {
public:
    using BStr = velt::com::BStr;
    velt::com::HRESULT CompactDB(BStr& sourcePath, BStr& password) override;
    // The texts are non-const references, but apart from the message only lpszPriorityNums is
    // assigned in the method.
    velt::com::HRESULT InsertSearchResult(BStr& lpszAppMsg, std::int32_t& pnJobId, BStr& lpszURL, BStr& lpszApplNum,
                                          BStr& lpszApplDate, BStr& lpszPriorityNums, BStr& lpszPriorityDates,
                                          BStr& lpszPatentClass, BStr& lpszTitle, BStr& lpszInventors,
                                          BStr& lpszAssignee, BStr& lpszIpc, BStr& lpszPublicNum, BStr& lpszPublicDate,
                                          BStr& lpszAnnoNum, BStr& lpszAnnoDate, BStr& lpszRegNum, BStr& lpszRegDate,
                                          BStr& lpszFamilies, BStr& lpszAbstract, BStr& lpszCitationsUs,
                                          BStr& lpszCitationsOther, BStr& lpszClaimScope, BStr& lpszUsCodes,
                                          BStr& lpszInventorsCountry, BStr& lpszAssigneesCountry, BStr& lpszFI,
                                          BStr& lpszRv1, BStr& lpszRv2, BStr& lpszRv3, BStr& lpszRv4, BStr& lpszRv5,
                                          std::int16_t* pRetVal) override;
    // A null pRetVal gives E_POINTER; otherwise it receives the status of the core's analysis.
    velt::com::HRESULT AnalyseRawData(BStr& lpszAppMsg, std::int32_t& pnJobId, std::int32_t& pnEstimatedQty,
                                      std::int32_t& pnCollectedQty, BStr& lpszMissingReason,
                                      std::int16_t* pRetVal) override;
    // Takes const texts, unlike the other two compaction methods, so nothing can be handed back
    // through them.
    velt::com::HRESULT CompactAccessDB(const BStr& sourcePath, const BStr& password) override;
    velt::com::HRESULT CompactMyDB(BStr& sourcePath, BStr& password) override;
};

}  // namespace velt::mgr
