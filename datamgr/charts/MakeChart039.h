#pragma once
// The patent family map CHT039: each filtered patent with family members,
// with its applicants (Bn), its family numbers (Cn) and the countries of
// its family with their counts (Dn: "name(count)", the country being the
// first two characters of a family number found in Country; other numbers
// stay in Cn only). No such patent: string 1341 and -1. Frame and
// failures: ChartWoFrm.h.

#include <cstdint>

namespace velt::mgr::charts {

std::int16_t MakeChart039(std::int32_t subjectId);

}  // namespace velt::mgr::charts
