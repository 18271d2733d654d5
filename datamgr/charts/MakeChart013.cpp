/*
 * Makes the same call as the CHT012 builder, flag included; only the chart key differs.
 */
#include "datamgr/charts/MakeChart013.h"

#include "datamgr/charts/NameYears.h"

namespace velt::mgr::charts {

void MakeChart013(std::int32_t subjectId, const YearRange& range, const ChartChoice& choice) {
    storeNameYearMatrix("CHT013", subjectId, range, choice, false);
}

}  // namespace velt::mgr::charts
