/*
 * Fills the output buffers for one detail page: it walks the field table, looks up the rule for
 * each name, cuts the value from the page and writes it, then has the buffers normalised as a set.
 * Position ties the parts together, since the index of a name in kFieldTable is also the index of
 * its buffer and capacity. Rule strings may be null, so they pass through Text before they are
 * compared or handed to ExtractField.
 */
#include "plugin/DetailPatentParser.h"

#include "plugin/DetailExtraction.h"
#include "plugin/FieldBuffers.h"
#include "plugin/FieldNormalisation.h"

#include <string>

namespace velt::nolk {

#define VELT_NOLK_FIELD_NAME_(name) #name,
// FI, the 25th name, is not one of the outputs; the initialiser's surplus is
// cut by taking the first 24 names only.
namespace {
constexpr std::array<std::string_view, VELT_FIELD_NAME_COUNT> kAllFieldNames = {
    VELT_PATENT_FIELDS(VELT_NOLK_FIELD_NAME_)};
constexpr std::array<std::string_view, VELT_DETAIL_OUTPUT_COUNT> TakeOutputNames() {
    std::array<std::string_view, VELT_DETAIL_OUTPUT_COUNT> names{};
    for (std::size_t i = 0; i < names.size(); ++i) names[i] = kAllFieldNames[i];
    return names;
}
}  // namespace
#undef VELT_NOLK_FIELD_NAME_

const std::array<std::string_view, VELT_DETAIL_OUTPUT_COUNT> kFieldTable = TakeOutputNames();

namespace {

std::string_view Text(const char* text) {
    return text ? std::string_view(text) : std::string_view();
}

const VeltFieldRule* FindFieldRule(const VeltDetailPatentRule& rule, std::string_view name) {
    if (!rule.m_lstFields) return nullptr;
    for (std::int32_t i = 0; i < rule.m_nFieldCount; ++i)
        if (Text(rule.m_lstFields[i].m_strName) == name) return &rule.m_lstFields[i];
    return nullptr;
}

std::string ExtractByItem(std::string_view page, const VeltFieldRule& field, const VeltRuleItem& item) {
    return ExtractField(page, Text(field.m_strDelimiter), Text(item.m_strStartMark), Text(item.m_strEndMark),
                        Text(item.m_strInnerStart), Text(item.m_strInnerEnd));
}

}  // namespace

int ParseDetailPatentRule(const VeltDetailPatentRule* rule, std::string_view page, char* const* fields,
                          const std::int32_t* sizes) {
    if (!rule || !fields || !sizes) return 0;
    if (Text(rule->m_strPatentType) == "SPECIAL") return 0;

    const FieldBuffers buffers(fields, sizes);
    for (std::size_t i = 0; i < kFieldTable.size(); ++i) {
        const VeltFieldRule* field = FindFieldRule(*rule, kFieldTable[i]);
        if (!field) continue;
        // A null item list counts as no items, so under kinds 1 and 2 the value stays empty and
        // the buffer is still written with it.
        const std::int32_t itemCount = field->m_lstItems ? field->m_nItemCount : 0;
        std::string value;
        if (field->m_nRuleKind == 1) {
            if (itemCount > 0) value = ExtractByItem(page, *field, field->m_lstItems[0]);
        } else if (field->m_nRuleKind == 2) {
            // Items are alternatives tried in order: if they yield "", "A" and "B", the value is
            // "A" and the third is not tried.
            for (std::int32_t k = 0; k < itemCount && value.empty(); ++k)
                value = ExtractByItem(page, *field, field->m_lstItems[k]);
        } else {
            return 0;
        }
        buffers.Write(static_cast<int>(i), value);
    }
    // This has to wait for the whole loop, because the rewrites combine fields, such as a number
    // with the year of its date.
    NormalizeFields(fields, sizes);
    return 1;
}

}  // namespace velt::nolk
