/*
 * Stores the name-by-year matrix CHT021 by handing its arguments on to storeNameYearMatrix.
 */
#include "datamgr/charts/MakeChart021.h"

#include "datamgr/charts/NameYears.h"

namespace velt::mgr::charts {

void MakeChart021(std::int32_t subjectId, const YearRange& range, const ChartChoice& choice) {
    storeNameYearMatrix("CHT021", subjectId, range, choice, true);
}

}  // namespace velt::mgr::charts
