#pragma once
// The builder of the new applicants per year CHT015: for every year of the
// chosen range (column 0 the first year), row 0 the year and row 1 the
// number of applicants whose first patent within the range falls in that
// year ("0" when none). "New" is relative to the range: every applicant of
// the first year counts as new there. Names are unified through the root
// subject's pairs (loadUnifiedNames, into the calling connection's private
// TempTb), so two variants of one name count as one applicant. Reads the
// working tables SubjectAppl, ApplInfo and ApplAssignee of the subject,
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

void MakeChart015(std::int32_t subjectId, std::int32_t rootId, const YearRange& range);

}  // namespace velt::mgr::charts
