#pragma once
// The builder of the inventor ranking CHT002: the chosen inventors with
// their counts (row 0 the names, row 1 the counts, one column per chosen
// inventor in list order), the chosen names as the subject's
// sel_conditions. One transaction on the calling thread's shared
// connection; throws (velt::db::DbError, std::invalid_argument for an empty
// choice) and then nothing has changed.

#include "datamgr/charts/ChartItems.h"

#include <cstdint>

namespace velt::mgr::charts {

void MakeChart002(std::int32_t subjectId, const ChartChoice& choice);

}  // namespace velt::mgr::charts
