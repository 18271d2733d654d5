#pragma once
// The builder of the co-inventor matrix CHT025 (CoNames.h) for m chosen inventors
// numbered 1 .. m in list order: (0, j) and (i, 0) their names, (i, j) the
// number of inventor lines of inventor j on the patents of inventor i ("0"
// when they share none), (i, i) the text "NULL". It reads the (inventor,
// patent) rows of the subject's filtered patents with two or more inventor
// lines that the dialog's load left in the calling connection's private
// TempTb (frmChart025Condition), and writes TempTb1 (the chosen names).
// The chosen names as the subject's sel_conditions. One transaction on the
// calling thread's shared connection; throws (velt::db::DbError,
// std::invalid_argument for an empty choice) and then nothing has changed.

#include "datamgr/charts/ChartItems.h"

#include <cstdint>

namespace velt::mgr::charts {

void MakeChart025(std::int32_t subjectId, const ChartChoice& choice);

}  // namespace velt::mgr::charts
