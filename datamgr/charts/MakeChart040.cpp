/*
 * Lists the filtered patents that have a claim text, one row each with title, claims and review
 * comment, and adds the applicants in a second pass. That pass updates rows by patent number, so
 * the insert must come before it.
 */
#include "datamgr/charts/MakeChart040.h"

#include "datamgr/charts/ChartQueries.h"
#include "datamgr/charts/ChartWoFrm.h"
#include "datamgr/core/charts/WorkTables.h"
#include "datamgr/core/global/Progress.h"

namespace velt::mgr::charts {

std::int16_t MakeChart040(std::int32_t subjectId) {
    return runWoFrmChart({"CHT040", 1342}, subjectId, nullptr, [&](velt::db::Connection&) {
        BuildSubjectAppl(subjectId, 1);
        BuildApplInfo(subjectId, 1);
        BuildApplAssignee(subjectId, 3);

        // By number, as the patents are listed elsewhere.
        runStatement(
            "INSERT INTO CHT040 (an, cn, dn, en) SELECT a.appl_num, b.title, b.claim_scope, a.review_comment "
            "FROM SubjectAppl a INNER JOIN ApplInfo b ON a.appl_num = b.appl_num "
            "WHERE a.subject_id = ? AND a.filter_flag = 1 AND b.claim_scope IS NOT NULL ORDER BY a.appl_num, a.rowid",
            {subjectId});
        if (chartRowCount("CHT040") == 0) return false;
        StepProgress();

        // The applicants are not joined in the insert above, since a patent with two of them would
        // then get two rows instead of one row with a list.
        writeGroupLists(
            "SELECT a.an, b.assignee FROM CHT040 a INNER JOIN ApplAssignee b ON a.an = b.appl_num "
            "ORDER BY a.an, b.rowid",
            {}, "UPDATE CHT040 SET bn = ? WHERE an = ?",
            [](const velt::db::Recordset& rs) { return fieldText(rs, 1); });
        return true;
    });
}

}  // namespace velt::mgr::charts
