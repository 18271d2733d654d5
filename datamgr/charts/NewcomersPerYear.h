#pragma once
// The count of newcomers per year that the new applicants (CHT015) and the
// new inventors (CHT016) share: for every year of the chosen range (column
// 0 the first year), row 0 the year and row 1 the number of names whose
// first patent within the range falls in that year ("0" when none). "New"
// is relative to the range: every name of the first year counts as new
// there, and a name counts once however many patents of its first year
// carry it. Names are unified through the root subject's pairs
// (loadUnifiedNames, into the calling connection's private TempTb), so two
// variants of one name count as one. Reads the working tables SubjectAppl,
// ApplInfo and ApplAssignee or ApplInventor of the subject, which the
// caller rebuilt. No widgets here.
//
// One transaction on the calling thread's shared connection: the conditions
// (sel1 the kind's text, sel2 and sel3 the first and last year), the
// previous chart and the new chart. A kind that is none of the four saves
// the conditions and leaves the chart empty. Throws (std::invalid_argument
// for a range that is not two years in order, velt::db::DbError) and then
// nothing has changed.

#include "datamgr/charts/NameUnification.h"
#include "datamgr/charts/YearKinds.h"

#include <cstdint>

namespace velt::mgr::charts {

void storeNewcomersPerYear(const char* chartId, std::int32_t subjectId, std::int32_t rootId, const YearRange& range,
                           NameKind kind);

}  // namespace velt::mgr::charts
