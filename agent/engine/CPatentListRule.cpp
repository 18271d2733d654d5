/*
 * Keeps the rule's texts as strings and gives the plug-in a struct of plain pointers into them.
 * Whatever changes m_values has to run BuildView() afterwards, since a changed string may move its
 * characters and leave the old pointers dangling.
 */
#include "agent/engine/CPatentListRule.h"

namespace velt::agent {

CPatentListRule::CPatentListRule() {
    BuildView();
}

CPatentListRule::CPatentListRule(const CPatentListRule& other) : m_values(other.m_values) {
    // The view is built anew, not copied: the other rule's view points into the other rule's
    // strings and would dangle once that rule is gone.
    BuildView();
}

CPatentListRule& CPatentListRule::operator=(const CPatentListRule& other) {
    if (this != &other) Set(other.m_values);
    return *this;
}

void CPatentListRule::Set(const PatentListValues& values) {
    m_values = values;
    BuildView();
}

void CPatentListRule::BuildView() {
    const PatentListValues& v = m_values;
    m_view.m_strListPosPre = v.m_strListPosPre.c_str();
    m_view.m_strListPosPost = v.m_strListPosPost.c_str();
    m_view.m_strListSep = v.m_strListSep.c_str();
    m_view.m_strFiledSep = v.m_strFiledSep.c_str();
    m_view.m_strTotalNumPre = v.m_strTotalNumPre.c_str();
    m_view.m_strTotalNumPost = v.m_strTotalNumPost.c_str();
    m_view.m_strListType = v.m_strListType.c_str();
    m_view.m_bRemoveTag = v.m_bRemoveTag;
    m_view.m_nPnPos = v.m_nPnPos;
    m_view.m_nTitlePos = v.m_nTitlePos;
    m_view.m_nNumPerPage = v.m_nNumPerPage;
    m_view.m_nMaxPage = v.m_nMaxPage;
    m_view.m_strLinkPre = v.m_strLinkPre.c_str();
    m_view.m_strLinkPost = v.m_strLinkPost.c_str();
    m_view.m_nLinkNumType = v.m_nLinkNumType;
    m_view.m_strUrlPrefix = v.m_strUrlPrefix.c_str();
}

}  // namespace velt::agent
