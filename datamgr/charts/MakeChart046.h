#pragma once
// The builder of the inventor movement list CHT046: one row per (chosen
// inventor, applicant) pair of the subject's filtered patents, A the
// inventor, B the applicant, C the earliest and the latest application year
// of the pair's patents joined by "~" (NULL only when none of them has a
// year), D the number of joined (inventor line, applicant line) rows. It
// reads the unified inventor rows of the dialog's load in the calling
// connection's private TempTb, the unified applicant rows in TempTb2
// (frmChart046Condition) and ApplInfo, and writes TempTb1 (the chosen
// names). Rows ordered by inventor, then applicant. The chosen names as the
// subject's sel_conditions. One transaction on the calling thread's shared
// connection; throws (velt::db::DbError, std::invalid_argument for an empty
// choice) and then nothing has changed.

#include "datamgr/charts/ChartItems.h"

#include <cstdint>

namespace velt::mgr::charts {

void MakeChart046(std::int32_t subjectId, const ChartChoice& choice);

}  // namespace velt::mgr::charts
