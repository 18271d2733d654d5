#pragma once
// The builder of the applicant entry map CHT019: the chosen applicants
// (unified names; code and head the same) of the subject's filtered
// patents, by application year. Reads the unified names the dialog loaded
// into the calling connection's private TempTb (loadUnifiedNames) and the
// working table ApplInfo of the subject.
//   new-entry map CHT019A   a column for every chosen applicant, in list
//       order; the years run over the chosen applicants' patents.
//   entry-period map CHT019B  one row per chosen applicant and year with a
//       patent; an applicant with patents without a year also gets one row
//       whose year is NULL.
// See EntryMaps.h for the layouts.
//
// One transaction on the calling thread's shared connection: the conditions
// (sel1 "Entry" or "Period", sel_conditions the chosen names), the previous
// map of that type and the new map. Throws (std::invalid_argument for an
// empty choice, velt::db::DbError) and then nothing has changed.

#include "datamgr/charts/ChartItems.h"
#include "datamgr/charts/EntryMaps.h"

#include <cstdint>

namespace velt::mgr::charts {

void MakeChart019(std::int32_t subjectId, MapType type, const ChartChoice& choice);

}  // namespace velt::mgr::charts
