/*
 * Sets the number of different applicants beside the number of patents for each application year.
 * The work tables are rebuilt first; the unified names then go into TempTb, TempTb1 reduces them
 * to one row per applicant and year, and a final join brings both counts together for the insert.
 */
#include "datamgr/charts/MakeChart037.h"

#include "datamgr/charts/ChartQueries.h"
#include "datamgr/charts/ChartWoFrm.h"
#include "datamgr/charts/NameUnification.h"
#include "datamgr/core/charts/WorkTables.h"
#include "datamgr/core/global/Progress.h"
#include "datamgr/core/global/SqlHelpers.h"
#include "datamgr/core/global/TreeWalks.h"

#include <vector>

namespace velt::mgr::charts {

using velt::db::Params;
using velt::db::Variant;

std::int16_t MakeChart037(std::int32_t subjectId) {
    return runWoFrmChart({"CHT037"}, subjectId, nullptr, [&](velt::db::Connection& conn) {
        const std::int32_t rootId = GetRootId(subjectId);
        BuildSubjectAppl(subjectId, 1);
        BuildApplInfo(subjectId, 1);
        BuildApplAssignee(subjectId, 3);

        // (unified applicant, patent) of the filtered patents, then each
        // applicant once per application year.
        loadUnifiedNames(subjectId, rootId, NameKind::Applicants, NameTable::TempTb);
        runStatement("DELETE FROM TempTb1");
        // DISTINCT makes the later count one of applicants and not of patents: a name with three
        // patents in 2001 leaves a single row for 2001.
        runStatement("INSERT INTO TempTb1 (col_str, col_str1) SELECT DISTINCT t.col_str, " +
                     leadingChars("b.appl_yr", 4) +
                     " FROM TempTb t INNER JOIN ApplInfo b ON b.appl_num = t.col_str1");
        StepProgress();

        // Years without a year or without any applicant drop out of the join.
        const std::string year = leadingChars("b.appl_yr", 4);
        std::vector<Params> rows;
        // The patents are counted from SubjectAppl and not from the names, so joint applicants do
        // not inflate them. With patent A of X and Y and patents B and C of X alone, all in one
        // year, x gives 2 applicants and y gives 3 patents.
        readRows("SELECT x.temp_yr, x.cnt_sub, y.cnt_sub FROM (SELECT " + leadingChars("col_str1", 4) +
                     " AS temp_yr, count(*) AS cnt_sub FROM TempTb1 GROUP BY " + leadingChars("col_str1", 4) +
                     ") x INNER JOIN (SELECT " + year +
                     " AS temp_yr, count(*) AS cnt_sub FROM SubjectAppl a INNER JOIN ApplInfo b "
                     "ON a.appl_num = b.appl_num WHERE a.subject_id = ? AND a.filter_flag = 1 GROUP BY " +
                     year + ") y ON x.temp_yr = y.temp_yr ORDER BY x.temp_yr",
                 {subjectId}, [&](const velt::db::Recordset& rs) {
                     rows.push_back({SqlQuote(Variant(rs.field(0).toString())),
                                     SqlQuote(Variant(rs.field(1).toString())),
                                     SqlQuote(Variant(rs.field(2).toString()))});
                 });
        insertRows(conn, "CHT037", rows);
        return true;
    });
}

}  // namespace velt::mgr::charts
