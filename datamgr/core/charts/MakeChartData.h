#pragma once
// The second method of VeltChartMgr: two charts computed without a dialog
// from what the working tables SubjectAppl and ApplInfo hold for the
// subject (the caller rebuilds them first), restricted by the subject's year
// ranges (FilterGlobal flags > 0) and not by its stored filter:
//   "CHT001"  patents per application year: row 0 the years, row 1 the counts
//   "CHT002"  patents per application year (rows) and country (columns)
// Chart ids compare exactly. The previous chart is kept per subject in the
// family's previous-data table and the cells are written in the family
// layout (row, col, val).
//
// Everything, the year-filter refresh (SetGlobalFilterString) included, is
// one transaction. Status 1 with "Succeed in MakeChartData"; on an error
// 10000 with "Error in MakeChartData", a line feed and the error's
// description, nothing of the request kept, the busy state ended.
// An empty chart id or a subject of 0 or less computes nothing.

#include <cstdint>
#include <string>

namespace velt::mgr::charts {

std::int16_t MakeChartData(std::string& appMsg, std::int32_t subjectId, const std::string& chartId);

}  // namespace velt::mgr::charts
