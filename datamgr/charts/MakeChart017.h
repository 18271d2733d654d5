#pragma once
// The builder of the nation entry map CHT017: the chosen countries (codes,
// heads "name(code)" or "UnKnown") of the subject's filtered patents, by
// country of application (ApplInfo, application years) or by country of
// priority (ApplPriority, priority years), which the caller rebuilt.
//   new-entry map CHT017A   a column for each chosen country that has a
//       patent, in list order; the years run over the chosen countries'
//       patents.
//   entry-period map CHT017B  one row per chosen country and year with a
//       patent; pairs without a year are passed over.
// See EntryMaps.h for the layouts.
//
// One transaction on the calling thread's shared connection: the conditions
// (sel1 "Entry" or "Period", sel2 "Nation" or "Priority", sel_conditions
// the chosen codes), the previous map of that type and the new map; the
// other type's tables are not touched. Throws (std::invalid_argument for an
// empty choice or another kind, velt::db::DbError) and then nothing has
// changed.

#include "datamgr/charts/ChartItems.h"
#include "datamgr/charts/EntryMaps.h"
#include "datamgr/charts/MakeChart005.h"

#include <cstdint>
#include <string>

namespace velt::mgr::charts {

// `countryKind`: kApplicationCountry or kPriorityCountry (MakeChart005.h).
void MakeChart017(std::int32_t subjectId, MapType type, const std::string& countryKind, const ChartChoice& choice);

}  // namespace velt::mgr::charts
