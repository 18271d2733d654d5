#pragma once
// The detail-page rule of one site: the entry of detail_patent.cfg with its
// field rules.

#include "agent/engine/CFieldRule.h"
#include "shared/VeltPlugin.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velt::agent {

// Owns its field rules, at most one per field name, in the order of the field
// names. Written while the site list loads, read-only afterwards (any
// thread). A new rule has no field rules, flag 0 and an empty type.
class CDetailPatentRule {
public:
    CDetailPatentRule();
    CDetailPatentRule(const CDetailPatentRule&) = delete;
    CDetailPatentRule& operator=(const CDetailPatentRule&) = delete;

    // Deletes every field rule, then stores the REMOVE_TAG flag (1: the agent
    // strips the page's tags before ParseDetailPatent) and the PATENT_TYPE
    // ("SPECIAL": the site's pages are not cut).
    void Set(std::int32_t removeTag, std::string patentType);

    // Appends a field rule without items.
    void AddFieldRule(std::string name, std::int32_t kind, std::string delimiter);
    // Appends an item to the field rule of that name (FindField); nothing
    // happens when there is none.
    void AddRuleItem(std::string_view fieldName, std::string startMark, std::string endMark, std::string innerStart,
                     std::string innerEnd);
    void RemoveAllFields();

    // The first field rule whose name equals `name` exactly (case-sensitive);
    // a "|" at the end of `name` is dropped first. Null when there is none.
    const CFieldRule* FindField(std::string_view name) const;

    std::int32_t GetRemoveTag() const { return m_bRemoveTag; }
    const std::string& GetPatentType() const { return m_strPatentType; }
    int GetFieldCount() const { return static_cast<int>(m_lstFields.size()); }
    // The field rule at a position from 0 to GetFieldCount() - 1.
    const CFieldRule& GetField(int index) const { return *m_lstFields.at(static_cast<std::size_t>(index)); }

    // What ParseDetailPatent and GetBooleanField receive; rebuilt by every
    // change, valid while the rule lives unchanged.
    const VeltDetailPatentRule* GetView() const { return &m_view; }

private:
    CFieldRule* FindFieldRule(std::string_view name) const;
    void BuildView();

    std::int32_t m_bRemoveTag = 0;
    std::string m_strPatentType;
    std::vector<std::unique_ptr<CFieldRule>> m_lstFields;
    std::vector<VeltFieldRule> m_fieldViews;
    VeltDetailPatentRule m_view{};
};

}  // namespace velt::agent
