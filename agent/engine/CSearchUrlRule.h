#pragma once
// The search-address rule of one site and search type: one entry of
// search_url.cfg.

#include "shared/VeltPlugin.h"

#include <array>
#include <cstdint>
#include <string>

namespace velt::agent {

// The members of a search-address rule, as one configuration entry gives
// them. m_astrVar is indexed by VeltSearchVar (PAGE 0, QUERY 1, ... IPC 11).
struct SearchUrlValues {
    std::array<std::string, VELT_SEARCH_VAR_COUNT> m_astrVar;
    std::string m_strUrlTemplate;
    std::string m_strSearchType;  // "QUICK", "ADVANCED", "NUMBER", "SPECIAL"; empty: the slot holds no entry
    std::string m_strPatentNumPre;
    std::string m_strPatentNumPost;
    std::int32_t m_nNumPerPage = 0;
    std::string m_strHomePageUrl;
};

// Holds the values and the plug-in's view of them (GetView), which points
// into the values and is rebuilt by every change. A new rule is empty.
// Written while the site list loads, read-only afterwards (any thread).
class CSearchUrlRule {
public:
    CSearchUrlRule();
    CSearchUrlRule(const CSearchUrlRule& other);
    CSearchUrlRule& operator=(const CSearchUrlRule& other);

    // Replaces every member.
    void Set(const SearchUrlValues& values);

    const SearchUrlValues& Values() const { return m_values; }

    // What GenerateSearchURL receives; valid while the rule lives unchanged.
    const VeltSearchUrlRule* GetView() const { return &m_view; }

private:
    void BuildView();

    SearchUrlValues m_values;
    VeltSearchUrlRule m_view{};
};

}  // namespace velt::agent
