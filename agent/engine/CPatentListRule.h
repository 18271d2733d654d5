#pragma once
// The result-list rule of one site: the entry of patent_list.cfg.

#include "shared/VeltPlugin.h"

#include <cstdint>
#include <string>

namespace velt::agent {

// The members of a result-list rule, as one configuration entry gives them.
// Only a plug-in's ParsePatentList and ParsePatentLinks read the marker texts
// and field positions; the agent itself reads m_bRemoveTag (strip the page's
// tags before the call), m_nNumPerPage (buffers per call and page size of the
// paging), m_nMaxPage (0: no limit), m_nLinkNumType and m_strUrlPrefix.
struct PatentListValues {
    std::string m_strListPosPre;
    std::string m_strListPosPost;
    std::string m_strListSep;
    std::string m_strFiledSep;
    std::string m_strTotalNumPre;
    std::string m_strTotalNumPost;
    std::string m_strListType;
    std::int32_t m_bRemoveTag = 0;
    std::int32_t m_nPnPos = 0;
    std::int32_t m_nTitlePos = 0;
    std::int32_t m_nNumPerPage = 0;
    std::int32_t m_nMaxPage = 0;
    std::string m_strLinkPre;
    std::string m_strLinkPost;
    std::int32_t m_nLinkNumType = 0;  // 1 "PN" (detail page by patent number), 2 "SEQ" (by ordinal), 0 other
    std::string m_strUrlPrefix;
};

// Holds the values and the plug-in's view of them, rebuilt by every change.
// A new rule is empty (texts empty, numbers 0). Written while the site list
// loads, read-only afterwards (any thread).
class CPatentListRule {
public:
    CPatentListRule();
    CPatentListRule(const CPatentListRule& other);
    CPatentListRule& operator=(const CPatentListRule& other);

    // Replaces every member.
    void Set(const PatentListValues& values);

    const PatentListValues& Values() const { return m_values; }

    // What ParsePatentList and ParsePatentLinks receive; valid while the rule
    // lives unchanged.
    const VeltPatentListRule* GetView() const { return &m_view; }

private:
    void BuildView();

    PatentListValues m_values;
    VeltPatentListRule m_view{};
};

}  // namespace velt::agent
