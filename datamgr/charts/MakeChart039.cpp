/*
 * Builds one row per patent that has family members and then fills its list columns. The insert
 * into CHT039 comes first, because each later step joins that table to find its patents and
 * updates the rows by number. The applicants and family numbers come straight from the work
 * tables, while the country counts are first gathered in TempTb.
 */
#include "datamgr/charts/MakeChart039.h"

#include "datamgr/charts/ChartQueries.h"
#include "datamgr/charts/ChartWoFrm.h"
#include "datamgr/core/charts/WorkTables.h"
#include "datamgr/core/db/ScratchTables.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/global/Progress.h"

namespace velt::mgr::charts {

std::int16_t MakeChart039(std::int32_t subjectId) {
    return runWoFrmChart({"CHT039", 1341}, subjectId, nullptr, [&](velt::db::Connection&) {
        BuildSubjectAppl(subjectId, 1);
        BuildApplInfo(subjectId, 1);
        BuildApplFamily(subjectId, 2);
        BuildApplAssignee(subjectId, 2);

        // Each filtered patent with a family member once, by its number, as
        // the patents are listed elsewhere (in the order they were stored,
        // an edited patent, stored again, came last).
        runStatement(
            "INSERT INTO CHT039 (an) SELECT a.appl_num FROM SubjectAppl a INNER JOIN ApplFamily b "
            "ON a.appl_num = b.appl_num WHERE a.subject_id = ? AND a.filter_flag = 1 "
            "GROUP BY a.appl_num ORDER BY a.appl_num",
            {subjectId});
        // Everything below only updates rows already inserted, so an empty table ends the build
        // here.
        if (chartRowCount("CHT039") == 0) return false;

        // Column 0 of both list queries is the patent number that selects the row to update; the
        // text to list stands in column 1.
        const auto second = [](const velt::db::Recordset& rs) { return fieldText(rs, 1); };
        // Sorting by number keeps a patent's rows together, and rowid lists its applicants in
        // stored order. A patent without an applicant row drops out of the join and gets no
        // update, so its bn stays as the insert left it.
        writeGroupLists(
            "SELECT a.an, b.assignee FROM CHT039 a INNER JOIN ApplAssignee b ON a.an = b.appl_num "
            "ORDER BY a.an, b.rowid",
            {}, "UPDATE CHT039 SET bn = ? WHERE an = ?", second);
        StepProgress();
        writeGroupLists(
            "SELECT a.an, b.family_num FROM CHT039 a INNER JOIN ApplFamily b ON a.an = b.appl_num "
            "ORDER BY a.an, b.rowid",
            {}, "UPDATE CHT039 SET cn = ? WHERE an = ?", second);
        StepProgress();

        // Family members per country; a number whose first two characters
        // are no country code counts nowhere.
        runStatement("DELETE FROM TempTb");
        useScratchIndexes(sharedConn().conn(), "TempTb");
        runStatement(
            "INSERT INTO TempTb (col_str1, col_str, col_int) SELECT a.appl_num, c.country_name, count(*) "
            "FROM SubjectAppl a INNER JOIN ApplFamily b ON a.appl_num = b.appl_num INNER JOIN Country c ON " +
                leadingChars("b.family_num", 2) +
                " = c.country_code WHERE a.subject_id = ? AND a.filter_flag = 1 "
                "GROUP BY a.appl_num, c.country_name",
            {subjectId});
        // Here col_str1 holds the patent number and col_str the country. If Country names US as
        // USA and JP as Japan, the family numbers US1, US2 and JP3 give the entries USA(2) and
        // Japan(1).
        writeGroupLists(
            "SELECT a.an, b.col_str, b.col_int FROM CHT039 a INNER JOIN TempTb b ON a.an = b.col_str1 "
            "ORDER BY a.an, b.rowid",
            {}, "UPDATE CHT039 SET dn = ? WHERE an = ?",
            [](const velt::db::Recordset& rs) { return fieldText(rs, 1) + "(" + fieldText(rs, 2) + ")"; });
        return true;
    });
}

}  // namespace velt::mgr::charts
