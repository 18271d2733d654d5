#pragma once
// Places of the evaluation window, in twips: the window and its tabs, and
// the criteria table inside the frame "가치 항목 평가" (from the frame's
// top-left corner).

#include "shared/ValueCriteria.h"

namespace velt::value::layout {

// The window (client area) and the tab strip, the same on both tabs: a
// window that narrowed for the comparison and widened again moved its
// contents under the user's eyes.
inline constexpr int kEvalWidth = 14800;
inline constexpr int kEvalHeight = 11200;
inline constexpr int kEvalStripWidth = 14535;
inline constexpr int kEvalStripHeight = 10135;
// The comparison's frame on its tab, filling the strip below the tabs.
inline constexpr int kCompLeft = 120;
inline constexpr int kCompTop = 720;
inline constexpr int kCompFrameWidth = kEvalStripWidth - 2 * kCompLeft;            // 14295
inline constexpr int kCompFrameHeight = 120 + kEvalStripHeight - kCompTop - 120;  // 9415

// The criteria table: a heading band of two levels, then one row per
// criterion.
inline constexpr int kHeadTop = 240;
inline constexpr int kHeadMiddle = 600;
inline constexpr int kHeadBottom = 960;
inline constexpr int kRowHeight = 360;
inline constexpr int kTableBottom = kHeadBottom + kRowHeight * kCriterionCount;  // 7440

// Column bands, left edges.
inline constexpr int kTableLeft = 120;         // group
inline constexpr int kCriterionLeft = 1560;    // criterion
inline constexpr int kGradeLeft = 3600;        // grade
inline constexpr int kScoreLeft = 5595;        // score
inline constexpr int kWeightLeft = 6075;       // criterion weight
inline constexpr int kGroupScoreLeft = 6860;   // group score
inline constexpr int kGroupWeightLeft = 7635;  // group weight
inline constexpr int kLinksLeft = 8410;        // related charts
inline constexpr int kTableRight = 14160;

// Top of criterion n's row (1..18).
constexpr int rowTop(int n) {
    return kHeadBottom + kRowHeight * (n - 1);
}

// The three columns of related-analysis buttons.
inline constexpr int kLinkLefts[3] = {8445, 10350, 12255};
inline constexpr int kLinkWidth = 1800;

}  // namespace velt::value::layout
