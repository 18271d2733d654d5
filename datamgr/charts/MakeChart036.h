#pragma once
// The application growth CHT036: the filtered patents per application year,
// row 0 the years and row 1 the counts as text, one column per year in
// ascending order, the patents without a year first (year cell NULL). An
// empty chart is a chart (1). Frame and failures: ChartWoFrm.h.

#include <cstdint>

namespace velt::mgr::charts {

std::int16_t MakeChart036(std::int32_t subjectId);

}  // namespace velt::mgr::charts
