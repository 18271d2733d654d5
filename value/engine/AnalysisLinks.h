#pragma once
// The related-analysis buttons of the evaluation tab: two or three beside
// each criterion, 46 in all. Most open a chart of the chosen subject in the
// main program, by the chart's number (the number in its id "CHTnnn");
// six open the subject's records in the record editor.

#include <vector>

namespace velt::value {

struct AnalysisLink {
    int criterion;  // 1..18, the row of the button
    int position;   // 1..3 from the left; the button is cmd<criterion><position>
    const char* caption;
    int chartNumber;  // 1..46; 0 for the record editor
};

inline constexpr int kAnalysisLinkCount = 46;
inline constexpr const char* kRecordCaption = "특허서지사항";

// Every button in criterion order, then from the left.
const std::vector<AnalysisLink>& analysisLinks();

}  // namespace velt::value
