/*
 * Fills CHT044 by one INSERT straight from ApplMain, so the query picks the filtered patents
 * itself through filter_flag = 1.
 */
#include "datamgr/charts/MakeChart044.h"

#include "datamgr/charts/ChartQueries.h"
#include "datamgr/charts/ChartWoFrm.h"

namespace velt::mgr::charts {

std::int16_t MakeChart044(std::int32_t subjectId) {
    return runWoFrmChart({"CHT044", 1334}, subjectId, nullptr, [&](velt::db::Connection&) {
        // By number, as the patents are listed elsewhere.
        runStatement(
            "INSERT INTO CHT044 (a, b, c) SELECT appl_num, assignees, abstract FROM ApplMain "
            "WHERE subject_id = ? AND filter_flag = 1 ORDER BY appl_num, rowid",
            {subjectId});
        // No filtered patent leaves no rows to count, and the callback answers false.
        return chartRowCount("CHT044") > 0;
    });
}

}  // namespace velt::mgr::charts
