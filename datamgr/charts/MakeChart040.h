#pragma once
// The claim point map CHT040: each filtered patent whose claim text is not
// NULL (an empty text counts), with applicants, title, claims and review
// comment, in the column order An..En that its reader goes by. No such
// patent: string 1342 and -1. Frame and failures: ChartWoFrm.h.

#include <cstdint>

namespace velt::mgr::charts {

std::int16_t MakeChart040(std::int32_t subjectId);

}  // namespace velt::mgr::charts
