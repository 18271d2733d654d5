/*
 * Translates between a classification, its list index and its display text, and does the same for
 * the level names within it. The lookups from text search the lists that the forward functions
 * produce, so a text added there is found again without a second table.
 */
#include "datamgr/charts/TechSchemes.h"

#include "datamgr/core/global/StringTable.h"

namespace velt::mgr::charts {

std::string techSchemeText(TechScheme scheme) {
    switch (scheme) {
        case TechScheme::Ipc:
            return "IPC";
        case TechScheme::TechCode:
            return LoadResString(1170);
        case TechScheme::UsClass:
            return "US Class";
        case TechScheme::Importance:
            return LoadResString(1316);
        case TechScheme::TechValue:
            return LoadResString(1317);
    }
    return {};
}

std::optional<TechScheme> techSchemeOfText(const std::string& text) {
    for (int i = 0; i < kTechSchemeCount; ++i) {
        // The cast relies on the enumerators running from 0 to kTechSchemeCount - 1 without gaps.
        const auto scheme = static_cast<TechScheme>(i);
        if (techSchemeText(scheme) == text) return scheme;
    }
    return std::nullopt;
}

std::optional<TechScheme> techSchemeOfIndex(int index) {
    if (index < 0 || index >= kTechSchemeCount) return std::nullopt;
    return static_cast<TechScheme>(index);
}

bool techSchemeHasLevels(TechScheme scheme) {
    return scheme == TechScheme::Ipc || scheme == TechScheme::TechCode || scheme == TechScheme::UsClass;
}

std::vector<std::string> codeLevelTexts(TechScheme scheme) {
    switch (scheme) {
        case TechScheme::Ipc:
            return {"Section", "Class", "SubClass", "MainGroup", "SubGroup"};
        case TechScheme::TechCode:
            return {LoadResString(1176), LoadResString(1177), LoadResString(1178), LoadResString(1179)};
        case TechScheme::UsClass:
            return {"Class", "SubClass"};
        default:
            return {};
    }
}

// The same text can have different positions: "SubClass" is 2 for the IPC but 1 for the US class.
// A scheme without levels has an empty list, so the result is -1.
int codeLevelOfText(TechScheme scheme, const std::string& levelText) {
    const std::vector<std::string> texts = codeLevelTexts(scheme);
    for (std::size_t i = 0; i < texts.size(); ++i)
        if (texts[i] == levelText) return static_cast<int>(i);
    return -1;
}

}  // namespace velt::mgr::charts
