#include "datamgr/charts/MakeChart029.h"

#include "datamgr/charts/ChartQueries.h"
#include "datamgr/charts/ChartWoFrm.h"
#include "datamgr/core/charts/WorkTables.h"
#include "datamgr/core/db/ScratchTables.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/global/Progress.h"

namespace velt::mgr::charts {

namespace {

// One row per match of a citation entry with a cited patent; the builder's
// own rows, private to the connection (kept until the next build empties
// them).
void usePrivateCitationMatches() {
    runStatement(
        "CREATE TEMP TABLE IF NOT EXISTS CHT029Temp (appl_num TEXT COLLATE NOCASE, reg_num TEXT COLLATE NOCASE, "
        "ref_num TEXT COLLATE NOCASE, ref_assignees TEXT COLLATE NOCASE)");
}

bool fillCorePatents(std::int32_t subjectId) {
    BuildSubjectAppl(subjectId, 1);
    BuildApplInfo(subjectId, 1);
    BuildApplCitation(subjectId, 2);
    BuildApplAssignee(subjectId, 2);

    // Every citation entry of every patent of the subject, filtered or not.
    runStatement("DELETE FROM TempTb");
    useScratchIndexes(sharedConn().conn(), "TempTb");
    runStatement(
        "INSERT INTO TempTb (col_str, col_str1) SELECT b.citation_num, a.appl_num "
        "FROM SubjectAppl a INNER JOIN ApplCitation b ON a.appl_num = b.appl_num WHERE a.subject_id = ? "
        "ORDER BY a.rowid, b.rowid",
        {subjectId});

    // The entries that name a filtered patent by either number; an entry
    // matches a patent once, so a citer listing both numbers counts twice.
    usePrivateCitationMatches();
    runStatement("DELETE FROM CHT029Temp");
    runStatement(
        "INSERT INTO CHT029Temp (appl_num, reg_num, ref_num) SELECT b.appl_num, b.reg_num, c.col_str1 "
        "FROM SubjectAppl a, ApplInfo b, TempTb c WHERE a.subject_id = ? AND a.filter_flag = 1 "
        "AND a.appl_num = b.appl_num AND (b.appl_num = c.col_str OR b.reg_num = c.col_str) ORDER BY c.rowid",
        {subjectId});

    // Applicants of each citer, each citer's rows once.
    writeGroupLists(
        "SELECT x.ref_num, b.assignee FROM (SELECT DISTINCT ref_num FROM CHT029Temp) x "
        "INNER JOIN ApplAssignee b ON b.appl_num = x.ref_num ORDER BY x.ref_num, b.rowid",
        {}, "UPDATE CHT029Temp SET ref_assignees = ? WHERE ref_num = ?",
        [](const velt::db::Recordset& rs) { return fieldText(rs, 1); });

    runStatement(
        "INSERT INTO CHT029 (patent_num, ref_num) SELECT appl_num, count(*) FROM CHT029Temp "
        "GROUP BY appl_num ORDER BY count(*) DESC, appl_num");
    StepProgress();

    writeGroupLists(
        "SELECT a.patent_num, b.ref_num, b.ref_assignees FROM CHT029 a INNER JOIN CHT029Temp b "
        "ON a.patent_num = b.appl_num ORDER BY a.patent_num, b.rowid",
        {}, "UPDATE CHT029 SET ref_app = ? WHERE patent_num = ?",
        [](const velt::db::Recordset& rs) { return fieldText(rs, 1) + "(" + fieldText(rs, 2) + ")"; });
    return true;
}

}  // namespace

std::int16_t MakeChart029(std::int32_t subjectId) {
    return runWoFrmChart({"CHT029"}, subjectId, nullptr,
                         [&](velt::db::Connection&) { return fillCorePatents(subjectId); });
}

}  // namespace velt::mgr::charts
