#pragma once
// The global year filter of a subject: FilterGlobal keeps, per subject and
// for each of the application, publication, announcement and registration
// years, whether the user's range applies (flag > 0), the user's range and
// a default range (the span of years the subject's patents have);
// ChartDef.filter_info keeps a readable summary of the ranges in force.

#include "datamgr/core/charts/TableDef.h"

#include <cstdint>
#include <vector>

namespace velt::mgr::charts {

// The first method of VeltChartMgr: recomputes the subject's default
// ranges from the working tables SubjectAppl and ApplInfo (which must hold
// the subject; they are not rebuilt), stores them in the subject's
// FilterGlobal row (no row is made when it has none) and writes the summary
// into every row of ChartDef. A subject of 0 or less changes nothing.
// Returns 1 (the method leaves its message as passed). A database error is
// raised to the caller (the method has no error exit).
std::int16_t SetGlobalFilterString(std::int32_t subjectId);

// FilterGlobal and ChartDef.
std::vector<TableDef> yearFilterDefinitions();

}  // namespace velt::mgr::charts
