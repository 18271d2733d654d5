#pragma once
// The classifications a technology chart counts by, in the order of their
// box (its list index): the IPC, the root subject's technology code, the
// US class, the importance code and the technology-characteristic code.
// The first three have levels; the two codes are counted whole. No widgets.

#include <optional>
#include <string>
#include <vector>

namespace velt::mgr::charts {

enum class TechScheme { Ipc = 0, TechCode = 1, UsClass = 2, Importance = 3, TechValue = 4 };

inline constexpr int kTechSchemeCount = 5;

// The text the box shows and sel1 saves: "IPC", string 1170 "기술분류",
// "US Class", string 1316 "중요도코드", string 1317 "기술특성".
std::string techSchemeText(TechScheme scheme);

// The scheme whose text equals `text` exactly; nullopt for any other text.
std::optional<TechScheme> techSchemeOfText(const std::string& text);

// The scheme of a list index of the box; nullopt outside 0..4.
std::optional<TechScheme> techSchemeOfIndex(int index);

bool techSchemeHasLevels(TechScheme scheme);

// The levels at which the code charts (the technology ranking and the
// technology entry map) cut the codes of a classification, in the level
// box's order: IPC "Section", "Class", "SubClass", "MainGroup", "SubGroup"
// (the first 1, 3, 4, 8 characters or the whole symbol); technology code
// strings 1176-1179 (the first 1 to 4 characters); US class "Class" (up to
// the first "/") and "SubClass" (the whole code). Empty for the codes
// without levels.
std::vector<std::string> codeLevelTexts(TechScheme scheme);

// The index of `levelText` among codeLevelTexts(scheme); -1 for none.
int codeLevelOfText(TechScheme scheme, const std::string& levelText);

}  // namespace velt::mgr::charts
