#pragma once
// The builder of the patents per year CHT010: for each year of the chosen
// range in which a filtered patent of the subject has a date of the chosen
// kind, ascending, row 0 the year and row 1 the number of those patents
// (column 0 the first such year). Years of the range without patents get no
// column. Reads the working tables SubjectAppl and ApplInfo of the subject,
// which the caller rebuilt.
//
// One transaction on the calling thread's shared connection: the conditions
// (sel1 the kind's text, sel2 and sel3 the first and last year), the
// previous chart and the new chart. A kind that is none of the four saves
// the conditions and leaves the chart empty. Throws (std::invalid_argument
// for a range that is not two years in order, velt::db::DbError) and then
// nothing has changed.

#include "datamgr/charts/YearKinds.h"

#include <cstdint>

namespace velt::mgr::charts {

void MakeChart010(std::int32_t subjectId, const YearRange& range);

}  // namespace velt::mgr::charts
