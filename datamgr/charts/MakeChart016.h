#pragma once
// The builder of the new inventors per year CHT016: for every year of the
// chosen range, the number of inventors (names unified through the root
// subject's RefInventor pairs) whose first patent within the range falls in
// that year (NewcomersPerYear.h). Reads the working tables SubjectAppl,
// ApplInfo and ApplInventor of the subject, which the caller rebuilt.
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

void MakeChart016(std::int32_t subjectId, std::int32_t rootId, const YearRange& range);

}  // namespace velt::mgr::charts
