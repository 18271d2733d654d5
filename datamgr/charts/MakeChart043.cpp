/*
 * Rebuilds the subject's rows in ApplMainTemp and copies them into CHT043 with a single INSERT, as
 * the callback handed to runWoFrmChart.
 */
#include "datamgr/charts/MakeChart043.h"

#include "datamgr/charts/ChartQueries.h"
#include "datamgr/charts/ChartWoFrm.h"
#include "datamgr/core/global/Progress.h"
#include "datamgr/core/intake/FilterApplication.h"

namespace velt::mgr::charts {

std::int16_t MakeChart043(std::int32_t subjectId) {
    return runWoFrmChart({"CHT043", 1334, {"ApplMainTemp"}}, subjectId, nullptr, [&](velt::db::Connection&) {
        // Must run before the INSERT, which reads ApplMainTemp; otherwise the chart would be built
        // from whatever rows the table held earlier.
        intake::RefillApplMainTemp(subjectId);
        StepProgress();
        // "||" gives NULL when the number or the date is NULL.
        runStatement(
            "INSERT INTO CHT043 (a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p, q, r) "
            "SELECT title, patent_class, assignees, inventors, appl_num || '(' || appl_date || ')', "
            "public_num || '(' || public_date || ')', anno_num || '(' || anno_date || ')', "
            "reg_num || '(' || reg_date || ')', ipc, code_tech, code_importance, priority_nums, NULL, families, "
            "review_comment, abstract, claim_scope, NULL FROM ApplMainTemp WHERE subject_id = ? "
            "ORDER BY ipc, rowid",
            {subjectId});
        StepProgress();
        // False when the INSERT found no row for the subject, the case that string 1334 is passed
        // for.
        return chartRowCount("CHT043") > 0;
    });
}

}  // namespace velt::mgr::charts
