#pragma once
// The builder of the field-designation list CHT045: one row per chosen
// field (A the column of ApplMainTemp, B its caption) in the order of the
// field table, the chosen columns joined by "|" as the subject's
// sel_conditions, and ApplMainTemp refilled with the subject's filtered
// patents, since the list view reads its rows from there. One transaction
// on the calling thread's shared connection, with progress steps; throws
// (velt::db::DbError, std::invalid_argument for an empty choice or a
// column that is no patent field) and then nothing has changed, ApplMainTemp
// included.

#include "datamgr/charts/ChartItems.h"

#include <cstdint>

namespace velt::mgr::charts {

void MakeChart045(std::int32_t subjectId, const ChartChoice& choice);

}  // namespace velt::mgr::charts
