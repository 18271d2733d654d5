/*
 * Checks the kind and the choice first, then passes the conditions and the ranking cells to
 * storeCellChart in a single call.
 */
#include "datamgr/charts/MakeChart001.h"

#include "datamgr/charts/MakeChart005.h"
#include "datamgr/charts/MakeChartCells.h"

#include <stdexcept>

namespace velt::mgr::charts {

void MakeChart001(std::int32_t subjectId, const std::string& countryKind, const ChartChoice& choice) {
    // The match is exact, letter case included: "assignee" throws just as an unknown kind does,
    // before anything is stored.
    if (countryKind != kApplicationCountry && countryKind != kPriorityCountry && countryKind != kApplicantCountry)
        throw std::invalid_argument("CHT001: no kind of country \"" + countryKind + "\"");
    if (choice.intSelCount() == 0) throw std::invalid_argument("CHT001: nothing chosen");
    ChartConditions conditions;
    conditions.sel1 = velt::db::Variant(countryKind);
    conditions.selConditions = velt::db::Variant(choice.conditionList());
    storeCellChart("CHT001", subjectId, conditions, rankingCells(choice));
}

}  // namespace velt::mgr::charts
