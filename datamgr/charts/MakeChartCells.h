#pragma once
// What the builders of the one-dimensional charts share (rankings, shares):
// the cells of the chosen items and the writing of a chart through the
// core's storeChart. No widgets here; builders raise their errors.
//
// Cell layout: row 0 holds the labels, row 1 the counts (decimal text),
// column c is the c-th chosen item in list order; there is no heading
// column. A share chart adds one column, "기타" (string 1194), for the
// items not chosen, when their counts add up above 0.

#include "datamgr/charts/ChartItems.h"
#include "datamgr/core/charts/ChartStore.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace velt::mgr::charts {

std::vector<ChartCell> rankingCells(const ChartChoice& choice);

// The ranking cells and the others column: the sum of the counts of every
// listed item less the chosen ones' (the "UnKnown" item included).
std::vector<ChartCell> shareCells(const ChartChoice& choice, const ChartItems& items);

// The chart's write on the calling thread's shared connection, in one
// transaction: the conditions into the subject's conditions row, the
// previous chart (only the subject's own, ChartStore.h), then the cells
// into the emptied current table. Throws velt::db::DbError; a failure
// changes nothing.
void storeCellChart(std::string_view chartId, std::int32_t subjectId, const ChartConditions& conditions,
                    const std::vector<ChartCell>& cells);

}  // namespace velt::mgr::charts
