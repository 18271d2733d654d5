/*
 * Keeps a site's field rules as owned objects and mirrors them in a flat view for the parser. Each
 * change ends in BuildView, because the view holds raw pointers into this object's own string and
 * vector.
 */
#include "agent/engine/CDetailPatentRule.h"

namespace velt::agent {

CDetailPatentRule::CDetailPatentRule() {
    BuildView();
}

void CDetailPatentRule::Set(std::int32_t removeTag, std::string patentType) {
    m_lstFields.clear();
    m_bRemoveTag = removeTag;
    m_strPatentType = std::move(patentType);
    BuildView();
}

void CDetailPatentRule::AddFieldRule(std::string name, std::int32_t kind, std::string delimiter) {
    m_lstFields.push_back(std::make_unique<CFieldRule>(std::move(name), kind, std::move(delimiter)));
    BuildView();
}

void CDetailPatentRule::AddRuleItem(std::string_view fieldName, std::string startMark, std::string endMark,
                                    std::string innerStart, std::string innerEnd) {
    CFieldRule* field = FindFieldRule(fieldName);
    if (!field) return;
    field->AddItem(std::move(startMark), std::move(endMark), std::move(innerStart), std::move(innerEnd));
    // The flat view holds a copy of the field's view, taken before this item was added, so it must
    // be taken again.
    BuildView();
}

void CDetailPatentRule::RemoveAllFields() {
    m_lstFields.clear();
    BuildView();
}

const CFieldRule* CDetailPatentRule::FindField(std::string_view name) const {
    return FindFieldRule(name);
}

CFieldRule* CDetailPatentRule::FindFieldRule(std::string_view name) const {
    // Drops one bar only: "TI|" finds "TI", while "TI||" looks for "TI|". The empty test guards
    // back(), which is undefined on an empty view.
    if (!name.empty() && name.back() == '|') name.remove_suffix(1);
    for (const auto& field : m_lstFields)
        if (field->GetName() == name) return field.get();
    return nullptr;
}

void CDetailPatentRule::BuildView() {
    m_fieldViews.clear();
    m_fieldViews.reserve(m_lstFields.size());
    for (const auto& field : m_lstFields) m_fieldViews.push_back(field->GetView());
    m_view.m_bRemoveTag = m_bRemoveTag;
    m_view.m_strPatentType = m_strPatentType.c_str();
    // Taken after the vector is filled, since growth could move its elements; without fields the
    // pointer is null and the count 0.
    m_view.m_lstFields = m_fieldViews.empty() ? nullptr : m_fieldViews.data();
    m_view.m_nFieldCount = static_cast<std::int32_t>(m_fieldViews.size());
}

}  // namespace velt::agent
