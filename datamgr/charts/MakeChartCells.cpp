/*
 * Turns the chosen items into two-row cell lists and passes finished lists to storeChart.
 * shareCells extends the result of rankingCells, while storeCellChart writes whatever cells its
 * caller gives it.
 */
#include "datamgr/charts/MakeChartCells.h"

#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/global/StringTable.h"

namespace velt::mgr::charts {

using velt::db::Variant;

std::vector<ChartCell> rankingCells(const ChartChoice& choice) {
    std::vector<ChartCell> cells;
    for (std::int16_t c = 0; c < choice.intSelCount(); ++c) {
        cells.push_back({0, c, Variant(choice.strSelLabel[c])});
        cells.push_back({1, c, Variant(choice.strSelCount[c])});
    }
    return cells;
}

std::vector<ChartCell> shareCells(const ChartChoice& choice, const ChartItems& items) {
    std::vector<ChartCell> cells = rankingCells(choice);
    // Listed counts of 10 in total with 5 and 3 chosen leave 2 for the others; with everything
    // chosen the rest is 0 and no column is added.
    const std::int64_t others = items.totalCount() - choice.totalCount();
    if (others > 0) {
        // Columns start at 0, so intSelCount() is the first free one.
        cells.push_back({0, choice.intSelCount(), Variant(LoadResString(1194))});
        cells.push_back({1, choice.intSelCount(), Variant(std::to_string(others))});
    }
    return cells;
}

void storeCellChart(std::string_view chartId, std::int32_t subjectId, const ChartConditions& conditions,
                    const std::vector<ChartCell>& cells) {
    storeChart(sharedConn().conn(), chartId, subjectId, &conditions,
               [&](velt::db::Connection& conn) { insertCells(conn, chartId, cells); });
}

}  // namespace velt::mgr::charts
