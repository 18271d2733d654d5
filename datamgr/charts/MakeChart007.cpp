/*
 * Checks the choice, records it as the sole condition set here, and stores under CHT007 the cells
 * that shareCells derives from choice and full list.
 */
#include "datamgr/charts/MakeChart007.h"

#include "datamgr/charts/MakeChartCells.h"

#include <stdexcept>

namespace velt::mgr::charts {

void MakeChart007(std::int32_t subjectId, const ChartItems& items, const ChartChoice& choice) {
    if (choice.intSelCount() == 0) throw std::invalid_argument("CHT007: nothing chosen");
    ChartConditions conditions;
    conditions.selConditions = velt::db::Variant(choice.conditionList());
    storeCellChart("CHT007", subjectId, conditions, shareCells(choice, items));
}

}  // namespace velt::mgr::charts
