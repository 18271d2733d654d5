#pragma once
// The rule of one patent field in a site's detail rule: the field's name, its
// kind, its list delimiter and its rule items in the order written.

#include "agent/engine/CRuleItem.h"
#include "shared/VeltPlugin.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velt::agent {

class CFieldRule {
public:
    // name: a field name without its "|" ("Title"); kind: 1 for one item, 2
    // for several; delimiter: the list delimiter, empty for none.
    CFieldRule(std::string name, std::int32_t kind, std::string delimiter);
    CFieldRule(const CFieldRule&) = delete;
    CFieldRule& operator=(const CFieldRule&) = delete;

    // Removes every item, then stores the three members.
    void Set(std::string name, std::int32_t kind, std::string delimiter);

    // Appends an item; 1 when it was appended, 0 when it could not be
    // created (the rule keeps its earlier items).
    int AddItem(std::string startMark, std::string endMark, std::string innerStart, std::string innerEnd);
    void RemoveAllItems();

    const std::string& GetName() const { return m_strName; }
    std::int32_t GetRuleKind() const { return m_nRuleKind; }
    const std::string& GetDelimiter() const { return m_strDelimiter; }
    int GetItemCount() const { return static_cast<int>(m_lstItems.size()); }
    // The item at a position from 0 to GetItemCount() - 1.
    const CRuleItem& GetItem(int index) const { return *m_lstItems.at(static_cast<std::size_t>(index)); }

    // The plug-in's view of this rule; its item array is rebuilt by every
    // change. Valid while the rule lives unchanged.
    VeltFieldRule GetView() const;

private:
    void BuildItemViews();

    std::string m_strName;
    std::int32_t m_nRuleKind = 0;
    std::string m_strDelimiter;
    std::vector<std::unique_ptr<CRuleItem>> m_lstItems;
    std::vector<VeltRuleItem> m_itemViews;
};

}  // namespace velt::agent
