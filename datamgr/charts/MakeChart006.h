#pragma once
// The builder of the inventor share CHT006: row 0 the chosen inventors'
// names, row 1 their counts, one column per chosen inventor in list order,
// then one more column, "기타", with the sum of the counts of every listed
// item not chosen (the "UnKnown" item included) when that sum is above 0;
// the chosen names as the subject's sel_conditions. One transaction on the
// calling thread's shared connection; throws (velt::db::DbError,
// std::invalid_argument for an empty choice) and then nothing has changed.

#include "datamgr/charts/ChartItems.h"

#include <cstdint>

namespace velt::mgr::charts {

void MakeChart006(std::int32_t subjectId, const ChartItems& items, const ChartChoice& choice);

}  // namespace velt::mgr::charts
