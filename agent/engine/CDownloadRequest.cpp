/*
 * Copies a download request in depth and turns it into text a user can read. Assignment does the
 * copying, and the copy constructor goes through it, so a new member has to be added in that one
 * place. The summary takes a resource string and replaces its placeholders one after another,
 * getting the expression of a field search from the site list. A missing query, site or name list
 * leaves the affected part empty instead of failing.
 */
#include "agent/engine/CDownloadRequest.h"

#include "agent/engine/AgentSiteList.h"
#include "agent/engine/AgentStrings.h"
#include "agent/engine/CMultiLangConv.h"
#include "agent/engine/CSearchEngine.h"
#include "agent/engine/CSearchSiteList.h"
#include "platform/text/AsciiText.h"
#include "platform/text/Convert.h"
#include "platform/text/Replace.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace velt::agent {

CDownloadRequest::CDownloadRequest() = default;

// The member initializers have already run when the body assigns, so m_pSiteQuery is null and the
// reset in operator= has nothing to free.
CDownloadRequest::CDownloadRequest(const CDownloadRequest& other) {
    *this = other;
}

CDownloadRequest::~CDownloadRequest() = default;

CDownloadRequest& CDownloadRequest::operator=(const CDownloadRequest& other) {
    // Without this check, assigning a request to itself would lose its query: the reset below
    // would empty the source's pointer as well.
    if (this == &other) return *this;
    m_nDownloadType = other.m_nDownloadType;
    m_nDetailNumType = other.m_nDetailNumType;
    m_pDetailPtNums = other.m_pDetailPtNums;
    m_pSiteQuery.reset();
    if (other.m_pSiteQuery) {
        m_pSiteQuery = std::make_unique<CSiteQuery>(other.m_pSiteQuery->m_nNumPerPage);
        *m_pSiteQuery = *other.m_pSiteQuery;
    }
    m_nFromIndex = other.m_nFromIndex;
    m_nToIndex = other.m_nToIndex;
    m_pIndexes = other.m_pIndexes;
    m_strLoginQuery = other.m_strLoginQuery;
    return *this;
}

// With 10 hits per page, position 4 of page 3 is hit 2 * 10 + 4 + 1 = 25; position 0 of page 1 is
// hit 1.
std::int32_t CDownloadRequest::HitNumber(std::int32_t page, std::int32_t position, std::int32_t numPerPage) {
    return (page - 1) * numPerPage + position + 1;
}

std::string CDownloadRequest::GetSummaryText() const {
    std::string text = LoadResString(204);
    const CSiteQuery* query = m_pSiteQuery.get();
    velt::text::replaceAll(text, "%%db%%", query ? query->m_strCurDbName : std::string());

    // The query went to the site URL-encoded in the site's code page; the
    // summary shows it as the user typed it (the request keeps it encoded).
    const auto typedQuery = [query] {
        return velt::text::toUtf8(UrlDecode(query->m_strCurQuery), CSearchEngine::SiteCodePage(query->m_strCurDbName),
                                  velt::text::OnError::Replace);
    };
    std::string searchType;
    std::string searchExpression;
    // A null query becomes -1 and lands in the default branch, so typedQuery, which dereferences
    // the query unchecked, runs only when there is one.
    switch (query ? query->m_nSearchType : -1) {
        case 0:
            searchType = LoadResString(129);
            searchExpression = typedQuery();
            break;
        case 1:
            searchType = LoadResString(130);
            searchExpression = GetFieldSearchText();
            break;
        case 2:
            searchType = LoadResString(205);
            searchExpression = typedQuery();
            break;
        default:
            break;
    }
    velt::text::replaceAll(text, "%%search_type%%", searchType);
    velt::text::replaceAll(text, "%%search_exp%%", searchExpression);

    std::string downloadType;
    std::string downloadScope;
    // Only a range fills the scope; for the other types the empty string still replaces the
    // placeholder, so it doesn't show in the summary.
    switch (m_nDownloadType) {
        case kDownloadChosen:
            downloadType = LoadResString(162);
            break;
        case kDownloadAll:
            downloadType = LoadResString(161);
            break;
        case kDownloadRange:
            downloadType = LoadResString(163);
            downloadScope = std::to_string(m_nFromIndex) + " ~ " + std::to_string(m_nToIndex);
            break;
        default:
            break;
    }
    velt::text::replaceAll(text, "%%download_type%%", downloadType);
    velt::text::replaceAll(text, "%%download_scope%%", downloadScope);
    return text;
}

std::string CDownloadRequest::GetFieldSearchText() const {
    const CSiteQuery* query = m_pSiteQuery.get();
    const CSearchSiteList* sites = AgentSiteList();
    if (query == nullptr || sites == nullptr) return {};
    const std::vector<std::string>& fields = query->m_pSearchFields;
    // Tested before the loops, which index the array up to 3 * 3 + 2 = 11 without a check of their
    // own.
    if (fields.size() < static_cast<std::size_t>(CSiteQuery::kFieldCount)) return {};
    const CSearchSite* site = sites->FindSite(query->m_strCurDbName);
    if (site == nullptr) return {};
    const std::vector<std::string> names = site->GetBooleanFieldNames();
    if (names.empty()) return {};
    const int nameCount = static_cast<int>(names.size());
    auto nameAt = [&](int index) { return names[static_cast<std::size_t>(index)]; };

    // Triple t holds its operator at 3t, its field number at 3t + 1 and its value at 3t + 2; a
    // triple counts as filled by its value alone.
    int filled = 0;
    for (int t = 0; t < 4; ++t)
        if (!fields[static_cast<std::size_t>(3 * t + 2)].empty()) ++filled;

    std::string text;
    for (int t = 0; t < filled; ++t) {
        const std::string& op = fields[static_cast<std::size_t>(3 * t)];
        const std::string& number = fields[static_cast<std::size_t>(3 * t + 1)];
        const std::string& value = fields[static_cast<std::size_t>(3 * t + 2)];
        // The operator stored with a triple joins it to the one before, so that of triple 0 is not
        // shown. Values "rotor" and "blade" with "AND" in triple 1 give "name/rotor AND
        // name/blade".
        if (t > 0) text += " " + op + " ";
        const int index = velt::text::parseLeadingInt(number);
        // With 5 names, number 7 gives an empty name and the term reads "/rotor"; the value is
        // still shown.
        const std::string name = index >= 0 && index < nameCount ? nameAt(index) : std::string();
        if (value.empty()) break;
        text += name + "/" + value;
    }
    return text;
}

}  // namespace velt::agent
