#pragma once
// The evaluation of one patent: weighted means of the criterion scores per
// group, then of the group scores, and the total's ratio to the full score.
// Every result is a text by the number rule of ValueNumbers.h, and each
// later step reads the rounded text of the one before, as the window does.

#include "shared/ValueCriteria.h"

#include <array>
#include <optional>
#include <string>

namespace velt::value {

using CriterionNumbers = std::array<double, kCriterionCount>;
using GroupNumbers = std::array<double, kGroupCount>;

// The score of each group: with W the sum of its criteria's weights and S
// the sum of score x weight (both in criterion order), S / W formed through
// text when W > 0, else "0".
std::array<std::string, kGroupCount> groupScoreTexts(const CriterionNumbers& scores, const CriterionNumbers& weights);

struct TotalScore {
    std::string text;                  // the total, "0" when the group weights add up to 0 or less
    std::optional<std::string> ratio;  // "(57.4%)"; none when the total is "0" for want of weight
};

// The weighted mean of the group scores as shown (already rounded).
TotalScore totalScore(const GroupNumbers& groupScores, const GroupNumbers& groupWeights);

}  // namespace velt::value
