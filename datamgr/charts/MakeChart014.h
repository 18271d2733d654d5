#pragma once
// The builder of the code-by-year matrix CHT014: the chosen codes of one
// family and level (row heads, in list order) by year of the chosen kind
// within the range, a column for each year in which a chosen code has a
// counted row, ascending. A cell counts the rows that join the code and the
// year: for IPC and US classes one per symbol or class row of the patent
// under the code (two symbols under one class add 2 while the list counted
// the patent once), for the one-code families one per patent; importance
// and value codes only when in the root subject's code table. "UnKnown"
// matches no patent (its row stays "0"). Reads the working tables
// SubjectAppl, ApplInfo and ApplIpc or ApplUscode as rebuilt for the
// subject; stages the chosen codes in the calling connection's private
// TempTb.
//
// One transaction on the calling thread's shared connection: the
// conditions (sel1 the year kind's text, sel2 and sel3 the first and last
// year, sel4 the family's text, sel5 the level's, NULL for a family without
// levels, sel_conditions the chosen codes), the previous chart and the new
// chart. A kind that is none of the four saves the conditions and leaves
// the chart empty. Throws (std::invalid_argument for an empty choice, a
// range that is not two years in order or a family with levels without a
// level; velt::db::DbError) and then nothing has changed.

#include "datamgr/charts/ChartItems.h"
#include "datamgr/charts/CodeLevels.h"
#include "datamgr/charts/YearKinds.h"

#include <cstdint>

namespace velt::mgr::charts {

void MakeChart014(std::int32_t subjectId, const YearRange& range, const CodeLevel& codes, const ChartChoice& choice);

}  // namespace velt::mgr::charts
