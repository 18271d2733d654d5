/*
 * Computes weighted means in two steps, criteria into groups and groups into a total, rounding
 * each mean through text before it is used further.
 */
#include "value/engine/Scoring.h"

#include "value/engine/ValueNumbers.h"

namespace velt::value {

std::array<std::string, kGroupCount> groupScoreTexts(const CriterionNumbers& scores, const CriterionNumbers& weights) {
    std::array<std::string, kGroupCount> out;
    for (const CriterionGroup& group : valueCriterionGroups()) {
        double w = 0;
        double s = 0;
        for (int n = group.firstCriterion; n <= group.lastCriterion; ++n) {
            w += weights[n - 1];
            s += scores[n - 1] * weights[n - 1];
        }
        // Scores 3 and 4 with weights 1 and 3 give s = 15 and w = 4, so 3.75 before rounding.
        out[group.itemId - 1] = w > 0 ? numberText(roundThroughText(s / w)) : "0";
    }
    return out;
}

TotalScore totalScore(const GroupNumbers& groupScores, const GroupNumbers& groupWeights) {
    double wt = 0;
    double st = 0;
    for (int k = 0; k < kGroupCount; ++k) {
        wt += groupWeights[k];
        st += groupScores[k] * groupWeights[k];
    }
    // Written as a negation so that a NaN sum also ends here.
    if (!(wt > 0)) return {"0", std::nullopt};
    const double total = roundThroughText(st / wt);
    // The ratio is taken from the total as shown.
    return {numberText(total), ratioText(total)};
}

}  // namespace velt::value
