/*
 * Rejects an empty choice before any database work, then hands the choice's ranking cells and its
 * condition list to storeCellChart under the key CHT003.
 */
#include "datamgr/charts/MakeChart003.h"

#include "datamgr/charts/MakeChartCells.h"

#include <stdexcept>

namespace velt::mgr::charts {

void MakeChart003(std::int32_t subjectId, const ChartChoice& choice) {
    if (choice.intSelCount() == 0) throw std::invalid_argument("CHT003: nothing chosen");
    ChartConditions conditions;
    conditions.selConditions = velt::db::Variant(choice.conditionList());
    storeCellChart("CHT003", subjectId, conditions, rankingCells(choice));
}

}  // namespace velt::mgr::charts
