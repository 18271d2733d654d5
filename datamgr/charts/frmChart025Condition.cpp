#include "datamgr/charts/frmChart025Condition.h"

#include "datamgr/charts/ChartQueries.h"
#include "datamgr/charts/MakeChart025.h"
#include "datamgr/charts/NameUnification.h"
#include "datamgr/core/charts/WorkTables.h"

namespace velt::mgr::charts {

frmChart025Condition::frmChart025Condition() : frmChart006Condition("CHT025", 1019) {}  // "발명인"

void frmChart025Condition::rebuildWorkTables() {
    BuildSubjectAppl(lngSubjectId, 1);
    BuildApplInventor(lngSubjectId, 4);
}

void frmChart025Condition::fillItems() {
    ChartItemList& list = itemList(0);
    list.clear(true);
    loadUnifiedNames(lngSubjectId, lngRootId, NameKind::Inventors);
    // Unification changes names, not the number of lines of a patent, so
    // the patents with a single inventor line are the same before and after.
    runStatement(
        "DELETE FROM TempTb WHERE col_str1 IN (SELECT col_str1 FROM TempTb GROUP BY col_str1 HAVING count(*) = 1)");
    const std::int64_t total =
        readValue("SELECT count(*) FROM SubjectAppl WHERE subject_id = ? AND filter_flag = 1", {lngSubjectId})
            .toInt64();
    const std::int64_t shared = readValue("SELECT count(*) FROM (SELECT DISTINCT col_str1 FROM TempTb)", {}).toInt64();
    readRows("SELECT col_str, count(*) FROM TempTb GROUP BY col_str ORDER BY count(*) DESC, col_str", {},
             [&](const velt::db::Recordset& rs) {
                 const std::string name = rs.field(0).toString();
                 list.addItem(name, name, rs.field(1).toString());
             });
    list.addItem("UnKnown", "UnKnown", std::to_string(total - shared));
    list.restoreTicks(sumTable(), lngSubjectId);
    list.addTopNChoices();
}

void frmChart025Condition::BuildChartTable() {
    MakeChart025(lngSubjectId, itemList(0).chosen);
}

}  // namespace velt::mgr::charts
