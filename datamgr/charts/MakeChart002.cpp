/*
 * Stores the ranking cells of a non-empty choice with its condition list; sel1 is left as
 * ChartConditions starts it, since no kind applies here.
 */
#include "datamgr/charts/MakeChart002.h"

#include "datamgr/charts/MakeChartCells.h"

#include <stdexcept>

namespace velt::mgr::charts {

void MakeChart002(std::int32_t subjectId, const ChartChoice& choice) {
    if (choice.intSelCount() == 0) throw std::invalid_argument("CHT002: nothing chosen");
    ChartConditions conditions;
    conditions.selConditions = velt::db::Variant(choice.conditionList());
    storeCellChart("CHT002", subjectId, conditions, rankingCells(choice));
}

}  // namespace velt::mgr::charts
