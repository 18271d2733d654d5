#pragma once
// Applicants and applications per year CHT037: per application year the
// number of distinct applicants (names unified through the representative
// names of the subject's root) and the number of filtered applications; a
// year without any applicant row has no row, nor have the patents without
// a year. Years and counts as text, ordered by year. An empty chart is a
// chart (1). Frame and failures: ChartWoFrm.h.

#include <cstdint>

namespace velt::mgr::charts {

std::int16_t MakeChart037(std::int32_t subjectId);

}  // namespace velt::mgr::charts
