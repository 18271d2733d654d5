/*
 * Validates the choice and the level before storing the share cells, so a failed check leaves the
 * database untouched.
 */
#include "datamgr/charts/MakeChart008.h"

#include "datamgr/charts/MakeChartCells.h"

#include <stdexcept>

namespace velt::mgr::charts {

using velt::db::Variant;

void MakeChart008(std::int32_t subjectId, const CodeLevel& codes, const ChartItems& items, const ChartChoice& choice) {
    if (choice.intSelCount() == 0) throw std::invalid_argument("CHT008: nothing chosen");
    // Empty level text is an error only where the family has levels; a family without them passes
    // and its empty text goes to sel2.
    if (techSchemeHasLevels(codes.family) && codes.levelText().empty())
        throw std::invalid_argument("CHT008: no level chosen");
    ChartConditions conditions;
    conditions.sel1 = Variant(codes.familyText());
    conditions.sel2 = Variant(codes.levelText());
    conditions.selConditions = Variant(choice.conditionList());
    storeCellChart("CHT008", subjectId, conditions, shareCells(choice, items));
}

}  // namespace velt::mgr::charts
