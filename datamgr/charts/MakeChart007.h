#pragma once
// The builder of the applicant share CHT007: the cells of the applicant
// ranking (MakeChart003.h) and one more column, "기타", with the sum of the
// counts of every listed item not chosen (the "UnKnown" item included)
// when that sum is above 0. Conditions, transaction and errors as
// MakeChart003.

#include "datamgr/charts/ChartItems.h"

#include <cstdint>

namespace velt::mgr::charts {

void MakeChart007(std::int32_t subjectId, const ChartItems& items, const ChartChoice& choice);

}  // namespace velt::mgr::charts
