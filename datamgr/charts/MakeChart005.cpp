/*
 * Checks the kind and the choice first, so that a bad argument throws before storeCellChart is
 * reached, then stores the share cells.
 */
#include "datamgr/charts/MakeChart005.h"

#include "datamgr/charts/MakeChartCells.h"

#include <stdexcept>

namespace velt::mgr::charts {

void MakeChart005(std::int32_t subjectId, const std::string& countryKind, const ChartItems& items,
                  const ChartChoice& choice) {
    // The kind is compared as exact text, so "nation" in lower case is refused.
    if (countryKind != kApplicationCountry && countryKind != kPriorityCountry)
        throw std::invalid_argument("CHT005: no kind of country \"" + countryKind + "\"");
    if (choice.intSelCount() == 0) throw std::invalid_argument("CHT005: nothing chosen");
    ChartConditions conditions;
    conditions.sel1 = velt::db::Variant(countryKind);
    conditions.selConditions = velt::db::Variant(choice.conditionList());
    storeCellChart("CHT005", subjectId, conditions, shareCells(choice, items));
}

}  // namespace velt::mgr::charts
