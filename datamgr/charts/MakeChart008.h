#pragma once
// The builder of the technology share CHT008: row 0 the chosen codes of one
// family and level (list order), row 1 their counts as the list gave them,
// and one more column "기타" (string 1194) with the counts of every code
// listed but not chosen, when they add up above 0 (MakeChartCells.h). The
// counts are (code, patent) pairs, so a patent with two subclasses counts
// in both and the others are a sum of counts, not a number of patents.
//
// One transaction on the calling thread's shared connection: the
// conditions (sel1 the family's text, sel2 the level's, NULL for a family
// without levels, sel_conditions the chosen codes), the previous chart and
// the new chart. Throws (std::invalid_argument for an empty choice or a
// family with levels without a level; velt::db::DbError) and then nothing
// has changed.

#include "datamgr/charts/ChartItems.h"
#include "datamgr/charts/CodeLevels.h"

#include <cstdint>

namespace velt::mgr::charts {

void MakeChart008(std::int32_t subjectId, const CodeLevel& codes, const ChartItems& items, const ChartChoice& choice);

}  // namespace velt::mgr::charts
