#pragma once
// What the agent is to download from one site after a search there.

#include "agent/engine/CSiteQuery.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velt::agent {

// Which hits of a site to download, how a hit's detail page is reached, and
// the site query that produced the hits. A download job and a reservation
// hold one per site; they keep deep copies, so the maker may free its own at
// once. Plain data otherwise: arrays are vectors whose size is their count.
//
// A hit number is the 1-based position of a hit in the site's whole result
// list (HitNumber).
class CDownloadRequest {
public:
    // m_nDownloadType
    static constexpr std::int32_t kDownloadChosen = 1;  // the hit numbers in m_pIndexes
    static constexpr std::int32_t kDownloadAll = 2;     // the range 1 to the site's total
    static constexpr std::int32_t kDownloadRange = 3;   // m_nFromIndex to m_nToIndex
    // m_nDetailNumType (LINK_NUM_TYPE of the site's result-list rule)
    static constexpr std::int32_t kDetailByList = 1;     // "PN": through the result-list pages
    static constexpr std::int32_t kDetailByOrdinal = 2;  // "SEQ": by hit number through the address template

    // An empty request: range download, every number 0, no arrays, no query,
    // no log-in address.
    CDownloadRequest();
    // A deep copy, as operator=.
    CDownloadRequest(const CDownloadRequest& other);
    // A deep copy: the numbers, the patent numbers, the hit numbers and the
    // log-in address, and a new query built with the hits per page of the
    // source's query and assigned from it (none when the source has none).
    CDownloadRequest& operator=(const CDownloadRequest& other);
    virtual ~CDownloadRequest();

    // The hit at `position` (from 0) of result-list page `page` (from 1):
    // (page - 1) * numPerPage + position + 1.
    static std::int32_t HitNumber(std::int32_t page, std::int32_t position, std::int32_t numPerPage);

    // The readable summary of the request for the reservation list: the DB
    // name, the search type and expression, the download type and range
    // (string 204 filled with strings 129, 130, 205, 161 to 163). The query
    // of a general or number search is shown decoded from its URL encoding
    // in the site's code page, as the job's description shows it.
    std::string GetSummaryText() const;

    // The readable expression of a field search, "name/value" per triple with
    // the operators between them ("특허명/rotor AND 요약/blade"), through the
    // site's GetBooleanField in the agent's site list. Empty when the site is
    // not in the list, lacks GetBooleanField or gives no names; a field
    // number outside the names gives an empty name.
    std::string GetFieldSearchText() const;

    std::int32_t m_nDownloadType = kDownloadRange;
    std::int32_t m_nDetailNumType = 0;
    std::int32_t m_nFromIndex = 0;  // first hit number; for chosen hits the first chosen one
    std::int32_t m_nToIndex = 0;    // last hit number (0: no range); for chosen hits the last chosen one
    // Patent numbers carried with the request (kept, copied and saved).
    std::vector<std::string> m_pDetailPtNums;
    std::vector<std::int32_t> m_pIndexes;      // the chosen hit numbers, ascending
    std::unique_ptr<CSiteQuery> m_pSiteQuery;  // the search that produced the hits
    std::string m_strLoginQuery;               // log-in address of a paid site; empty for the free sites
};

}  // namespace velt::agent
