#pragma once
// The builder of the technology-by-year counts CHT024 (the radar chart),
// for R chosen codes of one family and level and C chosen years of one
// year type, each in list order:
//   (r, 0)  the key of code r, r = 1 .. R
//   (0, c)  year c, c = 1 .. C
//   (r, c)  the number of joined rows of code r in year c, "0" when there
//           is none
// There is no cell (0, 0). Under IPC and US classes a patent counts once
// for each of its symbol or class rows under the code (two symbols of one
// subclass add 2 at the subclass level); under the technology, importance
// and value codes only patents whose whole code the root subject's code
// table (CodeTech, CodeImportance, CodeValue) defines count. Only years in
// the range count. Counted rows meet the chosen keys without regard to
// ASCII case; "UnKnown" meets no patent. Reads SubjectAppl, ApplInfo and,
// for IPC and US classes, ApplIpc or ApplUscode as rebuilt for the subject.
//
// One transaction on the calling thread's shared connection: the
// conditions (sel1 the year type's text, sel2 and sel3 the first and last
// year, sel4 the family's text, sel5 the level's, NULL for a family without
// levels, sel_conditions the codes, "|", the years; the list before it
// moves to sel_conditions_old), the previous chart and the new chart.
// Throws (std::invalid_argument for an empty choice, a family with levels
// without a level, a year type that is none of the four or a range that is
// not two years in order; velt::db::DbError) and then nothing has changed.

#include "datamgr/charts/ChartItems.h"
#include "datamgr/charts/CodeLevels.h"
#include "datamgr/charts/YearKinds.h"

#include <cstdint>

namespace velt::mgr::charts {

void MakeChart024(std::int32_t subjectId, const YearRange& range, const CodeLevel& codes, const ChartChoice& chosenCodes,
                  const ChartChoice& years);

}  // namespace velt::mgr::charts
