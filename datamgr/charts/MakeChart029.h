#pragma once
// The core patents CHT029: every filtered patent of the subject that the
// subject's patents (filtered or not) cite, by application or registration
// number, with how often it is cited and by whom (the citing patent's
// number and applicants, "," between entries), most cited first, ties by
// patent number. A citer that lists both numbers of one patent counts
// twice. No conditions row; an empty chart is a chart (1). Frame and
// failures: ChartWoFrm.h.
//
// The cost is that of one pass over the subject's citations: the entries
// are matched with the filtered patents in one statement read as it goes,
// and the counts and lists are made in memory (one entry per match), not by
// an update of a table per citing or cited patent.

#include <cstdint>

namespace velt::mgr::charts {

std::int16_t MakeChart029(std::int32_t subjectId);

}  // namespace velt::mgr::charts
