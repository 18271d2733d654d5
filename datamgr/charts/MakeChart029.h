#pragma once
// The core patents CHT029: every filtered patent of the subject that the
// subject's patents (filtered or not) cite, by application or registration
// number, with how often it is cited and by whom (the citing patent's
// number and applicants, "," between entries), most cited first, ties by
// patent number. A citer that lists both numbers of one patent counts
// twice. No conditions row; an empty chart is a chart (1). Frame and
// failures: ChartWoFrm.h.

#include <cstdint>

namespace velt::mgr::charts {

std::int16_t MakeChart029(std::int32_t subjectId);

}  // namespace velt::mgr::charts
