/*
 * Keeps a field rule's items in step with a parallel array of plain-pointer views, rebuilt or
 * emptied at each change of the items, so that GetView only hands out pointers into storage the
 * rule owns.
 */
#include "agent/engine/CFieldRule.h"

#include <new>

namespace velt::agent {

CFieldRule::CFieldRule(std::string name, std::int32_t kind, std::string delimiter)
    : m_strName(std::move(name)), m_nRuleKind(kind), m_strDelimiter(std::move(delimiter)) {}

void CFieldRule::Set(std::string name, std::int32_t kind, std::string delimiter) {
    RemoveAllItems();
    m_strName = std::move(name);
    m_nRuleKind = kind;
    m_strDelimiter = std::move(delimiter);
}

int CFieldRule::AddItem(std::string startMark, std::string endMark, std::string innerStart, std::string innerEnd) {
    try {
        auto item = std::make_unique<CRuleItem>(std::move(startMark), std::move(endMark), std::move(innerStart),
                                                std::move(innerEnd));
        // Reserved before the list grows: BuildItemViews runs outside the try and can then refill
        // the array without allocating, so a shortage of memory is met here, with the list still
        // unchanged.
        m_itemViews.reserve(m_lstItems.size() + 1);
        m_lstItems.push_back(std::move(item));
    } catch (const std::bad_alloc&) {
        return 0;
    }
    BuildItemViews();
    return 1;
}

void CFieldRule::RemoveAllItems() {
    m_lstItems.clear();
    m_itemViews.clear();
}

void CFieldRule::BuildItemViews() {
    m_itemViews.clear();
    for (const auto& item : m_lstItems)
        m_itemViews.push_back({item->GetStartMark().c_str(), item->GetEndMark().c_str(), item->GetInnerStart().c_str(),
                               item->GetInnerEnd().c_str()});
}

VeltFieldRule CFieldRule::GetView() const {
    // A rule without items gives a null array and count 0.
    return {m_strName.c_str(), m_nRuleKind, m_strDelimiter.c_str(), m_itemViews.empty() ? nullptr : m_itemViews.data(),
            static_cast<std::int32_t>(m_itemViews.size())};
}

}  // namespace velt::agent
