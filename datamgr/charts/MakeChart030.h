#pragma once
// The builder of the inventor-by-applicant matrix CHT030 for nI chosen
// inventors and nA chosen applicants, each numbered from 1 in list order:
// (0, j) the inventors' labels (column heads), (k, 0) the applicants'
// labels (row heads), (k, j) the number of pairs of an inventor row of j and
// an applicant row of k on one patent ("0" when none; a name that stands
// twice on a patent counts each time), (0, 0) not written. It reads the
// unified (inventor, patent) rows in TempTb and (applicant, patent) rows in
// TempTb2 that the dialog's load left in the calling connection's private
// scratch tables, and stages the chosen names in TempTb1 and TempTb3.
//
// One transaction on the calling thread's shared connection: the
// conditions (sel_conditions the chosen inventors, sel_conditions1 the
// chosen applicants, the previous two lists kept in their _old columns),
// the previous chart and the new chart. Throws (std::invalid_argument when
// either choice is empty, velt::db::DbError) and then nothing has changed.

#include "datamgr/charts/ChartItems.h"

#include <cstdint>

namespace velt::mgr::charts {

void MakeChart030(std::int32_t subjectId, const ChartChoice& inventors, const ChartChoice& applicants);

}  // namespace velt::mgr::charts
