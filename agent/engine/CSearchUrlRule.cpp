/*
 * Keeps the owned strings and the C-string view of them in step: each constructor and Set ends in
 * BuildView, and assignment goes through Set.
 */
#include "agent/engine/CSearchUrlRule.h"

namespace velt::agent {

CSearchUrlRule::CSearchUrlRule() {
    BuildView();
}

// The view is rebuilt, not copied: a copied m_view would point into the other rule's strings and
// dangle once that rule changed or died.
CSearchUrlRule::CSearchUrlRule(const CSearchUrlRule& other) : m_values(other.m_values) {
    BuildView();
}

CSearchUrlRule& CSearchUrlRule::operator=(const CSearchUrlRule& other) {
    if (this != &other) Set(other.m_values);
    return *this;
}

void CSearchUrlRule::Set(const SearchUrlValues& values) {
    m_values = values;
    BuildView();
}

void CSearchUrlRule::BuildView() {
    for (std::size_t i = 0; i < m_values.m_astrVar.size(); ++i) m_view.m_astrVar[i] = m_values.m_astrVar[i].c_str();
    m_view.m_strUrlTemplate = m_values.m_strUrlTemplate.c_str();
    m_view.m_strSearchType = m_values.m_strSearchType.c_str();
    m_view.m_strPatentNumPre = m_values.m_strPatentNumPre.c_str();
    m_view.m_strPatentNumPost = m_values.m_strPatentNumPost.c_str();
    m_view.m_nNumPerPage = m_values.m_nNumPerPage;
    m_view.m_strHomePageUrl = m_values.m_strHomePageUrl.c_str();
}

}  // namespace velt::agent
