#pragma once
// The gist map CHT044: application number, applicants (the stored "|"
// list) and abstract of each filtered patent, straight from ApplMain. No
// filtered patent: string 1334 and -1. Frame and failures: ChartWoFrm.h.

#include <cstdint>

namespace velt::mgr::charts {

std::int16_t MakeChart044(std::int32_t subjectId);

}  // namespace velt::mgr::charts
