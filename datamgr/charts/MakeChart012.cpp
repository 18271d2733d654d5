/*
 * Delegates to storeNameYearMatrix, passing range and choice on unchecked and the last flag as
 * false.
 */
#include "datamgr/charts/MakeChart012.h"

#include "datamgr/charts/NameYears.h"

namespace velt::mgr::charts {

void MakeChart012(std::int32_t subjectId, const YearRange& range, const ChartChoice& choice) {
    storeNameYearMatrix("CHT012", subjectId, range, choice, false);
}

}  // namespace velt::mgr::charts
