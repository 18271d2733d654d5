#pragma once
// The builder of the co-application matrix CHT026 for n chosen applicants
// numbered 1 .. n in list order (CoNames.h): (0, j) and (i, 0) their names,
// (i, j) the number of applicant lines of applicant j on the co-applied
// patents of applicant i ("0" when they share none), (i, i) the text
// "NULL". It reads the (applicant, patent) rows of the subject's filtered
// patents with two or more applicant lines that the dialog's load left in
// the calling connection's private TempTb (frmChart026Condition), and
// writes TempTb1 (the chosen names). The chosen names as the subject's
// sel_conditions. One transaction on the calling thread's shared
// connection; throws (velt::db::DbError, std::invalid_argument for an empty
// choice) and then nothing has changed.

#include "datamgr/charts/ChartItems.h"

#include <cstdint>

namespace velt::mgr::charts {

void MakeChart026(std::int32_t subjectId, const ChartChoice& choice);

}  // namespace velt::mgr::charts
