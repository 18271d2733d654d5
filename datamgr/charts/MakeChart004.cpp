/*
 * Stores the ranking cells of a choice with scheme, level and chosen classes as conditions; the
 * cells come from the choice alone, so no column is made for the classes left out.
 */
#include "datamgr/charts/MakeChart004.h"

#include "datamgr/charts/MakeChartCells.h"

#include <stdexcept>

namespace velt::mgr::charts {

void MakeChart004(std::int32_t subjectId, const std::string& scheme, const std::string& level,
                  const ChartChoice& choice) {
    if (choice.intSelCount() == 0) throw std::invalid_argument("CHT004: nothing chosen");
    ChartConditions conditions;
    conditions.sel1 = velt::db::Variant(scheme);
    conditions.sel2 = velt::db::Variant(level);
    conditions.selConditions = velt::db::Variant(choice.conditionList());
    storeCellChart("CHT004", subjectId, conditions, rankingCells(choice));
}

}  // namespace velt::mgr::charts
