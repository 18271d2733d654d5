#pragma once
// The builder of the inventor-by-year matrix CHT012: the chosen inventors
// (row heads, in list order) by year of the chosen kind within the range, a
// column for each year of the range in which a chosen inventor has a
// counted patent, ascending. Every cell counts the inventor rows of the name
// in that year (NameYears.h). Reads the unified names the dialog loaded
// into the calling connection's private TempTb (loadUnifiedNames) and the
// working table ApplInfo of the subject.
//
// One transaction on the calling thread's shared connection: the conditions
// (sel_conditions the chosen names, sel1 the kind's text, sel2 and sel3 the
// first and last year), the previous chart and the new chart. A kind that
// is none of the four saves the conditions and leaves the chart empty.
// Throws (std::invalid_argument for an empty choice or a range that is not
// two years in order, velt::db::DbError) and then nothing has changed.

#include "datamgr/charts/ChartItems.h"
#include "datamgr/charts/YearKinds.h"

#include <cstdint>

namespace velt::mgr::charts {

void MakeChart012(std::int32_t subjectId, const YearRange& range, const ChartChoice& choice);

}  // namespace velt::mgr::charts
