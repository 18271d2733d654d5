#pragma once
// The search on one site that produced the hits of a download request.

#include <cstdint>
#include <string>
#include <vector>

namespace velt::agent {

// Plain data, read and written by the search window, the download jobs and
// the reservations. Arrays are vectors; an array's size is its count (the
// field texts: 12, or none in an empty query; the links: the link count).
//
// Copying (operator=) takes the field texts (as many as this query holds, and
// only when the source has them), the links, the DB name, the query text and
// the search type; it keeps this query's own hits per page, page, page
// arrays, count and total. A query cannot be copy-constructed: a request
// copies its query by building one with the source's hits per page, then
// assigning.
class CSiteQuery {
public:
    static constexpr int kFieldCount = 12;

    // An empty query: no field texts, all numbers 0, empty texts.
    CSiteQuery();
    // A query with 12 empty field texts and the given hits per page.
    explicit CSiteQuery(std::int32_t nNumPerPage);
    virtual ~CSiteQuery();
    CSiteQuery(const CSiteQuery&) = delete;
    CSiteQuery& operator=(const CSiteQuery& other);

    std::int32_t m_nNumPerPage = 0;  // hits per result-list page of the site
    std::string m_strCurDbName;      // DB name of the site searched
    // The query as sent to the site for a general or a number search:
    // URL-encoded in the site's code page.
    std::string m_strCurQuery;
    // The field search: four triples (operator, field number, value).
    std::vector<std::string> m_pSearchFields;
    std::int32_t m_nPage = 0;  // result-list page last asked for (from 1)
    // The result-list page in hand; the code that asks for a page fills and
    // empties them.
    std::vector<std::string> m_pNumbers;
    std::vector<std::string> m_pTitles;
    // Detail links of the page in hand; for the site "IPDL" the links of the
    // whole search.
    std::vector<std::string> m_pLinks;
    std::int32_t m_nCount = 0;       // entries on the page in hand, or the negative failure code of its fetch
    std::int32_t m_nTotal = 0;       // total hits reported by the site
    std::int32_t m_nSearchType = 0;  // 0 general, 1 field, 2 number search
};

}  // namespace velt::agent
