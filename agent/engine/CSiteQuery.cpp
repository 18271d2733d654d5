/*
 * Sets up a query's field texts and copies one query's search into another without resizing those
 * texts.
 */
#include "agent/engine/CSiteQuery.h"

#include <algorithm>

namespace velt::agent {

CSiteQuery::CSiteQuery() = default;

CSiteQuery::CSiteQuery(std::int32_t nNumPerPage) : m_nNumPerPage(nNumPerPage), m_pSearchFields(kFieldCount) {}

CSiteQuery::~CSiteQuery() = default;

CSiteQuery& CSiteQuery::operator=(const CSiteQuery& other) {
    if (this == &other) return *this;
    // With 12 texts here and none in the source, min gives 0 and the old texts here stay.
    const std::size_t fields = std::min(m_pSearchFields.size(), other.m_pSearchFields.size());
    std::copy_n(other.m_pSearchFields.begin(), fields, m_pSearchFields.begin());
    m_pLinks = other.m_pLinks;
    m_strCurDbName = other.m_strCurDbName;
    m_strCurQuery = other.m_strCurQuery;
    m_nSearchType = other.m_nSearchType;
    return *this;
}

}  // namespace velt::agent
