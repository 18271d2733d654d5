#pragma once
// The search window's result list as the owner of a search request: what a
// search reads from it and what it hands back (CSearchResultThread).

#include <cstdint>
#include <string>
#include <vector>

namespace velt::agent {

// The command the result list receives when a search has ended.
inline constexpr int ID_SEARCH_RESULT = 40001;

// Search modes of a request (the search types of a download request).
inline constexpr int kSearchGeneral = 0;
inline constexpr int kSearchField = 1;
inline constexpr int kSearchNumber = 2;

// What one search request reads (the site, the query, the field texts, the
// page) and writes (the page's numbers, titles and links, the total and the
// result code: the number of hits, or -1 cancelled, -2 failed, -3 timed
// out).
struct SearchResultData {
    std::string m_strDbName;
    std::string m_strQuery;                 // as sent: URL-encoded in the site's code page
    std::vector<std::string> m_astrFields;  // 12 texts: four triples (operator, field number, value)
    std::int32_t m_nPage = 1;
    std::vector<std::string> m_astrNumbers;
    std::vector<std::string> m_astrTitles;
    std::vector<std::string> m_astrLinks;
    std::int32_t m_nTotal = 0;
    std::int32_t m_nResult = 0;
};

// Implemented by the result list. Every call comes on the user-interface
// thread.
class ISearchResultOwner {
public:
    // The request's data: read when the search starts, and written with the
    // results just before OnSearchResult. The owner does not look at the
    // results before then.
    virtual SearchResultData& GetSearchData() = 0;

    // ID_SEARCH_RESULT: the search has ended with `nOutcome` 1 cancelled, 2
    // failed, 3 timed out, 4 no search address (the site's plug-in made
    // none, nothing was fetched), or 0 otherwise (hits, none, or a site
    // without a field search); its results are in GetSearchData(). The
    // search's thread waits until this returns. The owner may destroy the thread object here.
    virtual void OnSearchResult(int nOutcome) = 0;

protected:
    ~ISearchResultOwner() = default;
};

}  // namespace velt::agent
