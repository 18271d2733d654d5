#include "datamgr/charts/frmChart046Condition.h"

#include "datamgr/charts/ChartQueries.h"
#include "datamgr/charts/MakeChart046.h"
#include "datamgr/charts/NameUnification.h"
#include "datamgr/core/charts/WorkTables.h"
#include "datamgr/core/global/Progress.h"
#include "datamgr/core/global/WindowHandles.h"

namespace velt::mgr::charts {

frmChart046Condition::frmChart046Condition() : frmChart006Condition("CHT046", 1094) {}  // "발명자"

void frmChart046Condition::rebuildWorkTables() {
    BuildSubjectAppl(lngSubjectId, 1);
    BuildApplInfo(lngSubjectId, 1);
    BuildApplInventor(lngSubjectId, 4);
}

void frmChart046Condition::fillItems() {
    ChartItemList& list = itemList(0);
    list.clear(true);
    loadUnifiedNames(lngSubjectId, lngRootId, NameKind::Inventors);
    readRowsKept("SELECT col_str, count(*) FROM TempTb GROUP BY col_str ORDER BY count(*) DESC, col_str", {},
                 [&](const std::vector<velt::db::Variant>& row) {
                     const std::string name = row[0].toString();
                     list.addItem(name, name, row[1].toString());
                 });
    const velt::db::Variant unknown =
        readValueKept("SELECT count(*) FROM SubjectAppl WHERE subject_id = ? AND filter_flag = 1 "
                      "AND appl_num NOT IN (SELECT appl_num FROM ApplInventor WHERE appl_num IS NOT NULL)",
                      {lngSubjectId});
    list.addItem("UnKnown", "UnKnown", unknown.toString());
    list.restoreTicks(sumTable(), lngSubjectId);
    list.addTopNChoices();
}

void frmChart046Condition::BuildChartTable() {
    // The frame closes the bar when the build fails.
    ShowProgress(windowHandleOf(this));
    BuildApplAssignee(lngSubjectId, 3);
    loadUnifiedNames(lngSubjectId, lngRootId, NameKind::Applicants, NameTable::TempTb2);
    StepProgress();
    MakeChart046(lngSubjectId, itemList(0).chosen);
    StepProgress();
    CloseProgress();
}

}  // namespace velt::mgr::charts
