/*
 * Stores the share cells of a choice; shareCells gets the full item list besides the choice,
 * because the others column needs the counts of the unchosen items.
 */
#include "datamgr/charts/MakeChart006.h"

#include "datamgr/charts/MakeChartCells.h"

#include <stdexcept>

namespace velt::mgr::charts {

void MakeChart006(std::int32_t subjectId, const ChartItems& items, const ChartChoice& choice) {
    if (choice.intSelCount() == 0) throw std::invalid_argument("CHT006: nothing chosen");
    ChartConditions conditions;
    conditions.selConditions = velt::db::Variant(choice.conditionList());
    storeCellChart("CHT006", subjectId, conditions, shareCells(choice, items));
}

}  // namespace velt::mgr::charts
