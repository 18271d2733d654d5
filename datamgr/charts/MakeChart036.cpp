/*
 * Counts the subject's filtered patents per application year and stores them as a grid of two
 * rows. The callback run by runWoFrmChart first rebuilds the two work tables that the query joins,
 * then gathers the cells in memory and inserts them together.
 */
#include "datamgr/charts/MakeChart036.h"

#include "datamgr/charts/ChartQueries.h"
#include "datamgr/charts/ChartWoFrm.h"
#include "datamgr/core/charts/WorkTables.h"
#include "datamgr/core/global/Progress.h"

#include <vector>

namespace velt::mgr::charts {

using velt::db::Variant;

std::int16_t MakeChart036(std::int32_t subjectId) {
    return runWoFrmChart({"CHT036"}, subjectId, nullptr, [&](velt::db::Connection& conn) {
        BuildSubjectAppl(subjectId, 1);
        BuildApplInfo(subjectId, 1);
        const std::string year = leadingChars("b.appl_yr", 4);
        // Patents without a year form the first group (NULL sorts first).
        std::vector<ChartCell> cells;
        std::int64_t col = 0;
        readRows("SELECT " + year + ", count(*) FROM SubjectAppl a INNER JOIN ApplInfo b ON a.appl_num = b.appl_num "
                     "WHERE a.subject_id = ? AND a.filter_flag = 1 GROUP BY " + year + " ORDER BY " + year,
                 {subjectId}, [&](const velt::db::Recordset& rs) {
                     // Each group fills one column: a first group 2001 with 5 patents gives 2001
                     // at (0, 0) and "5" at (1, 0).
                     cells.push_back({0, col, rs.field(0)});
                     cells.push_back({1, col, Variant(rs.field(1).toString())});
                     ++col;
                 });
        StepProgress();
        insertCells(conn, "CHT036", cells);
        return true;
    });
}

}  // namespace velt::mgr::charts
