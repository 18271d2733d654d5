/*
 * Lists the inventors of the subject's patents and, on OK, builds the chart of the applicants
 * behind the chosen ones. The two name sets live in separate scratch tables: inventors in TempTb
 * from fillItems, applicants in TempTb2 from BuildChartTable.
 */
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
    // The list counts the rows itself; OK makes the indexes it searches by.
    loadUnifiedNames(lngSubjectId, lngRootId, NameKind::Inventors, NameTable::TempTb, ScratchIndexes::None);
    std::int64_t patents = 0;
    readNameRanking(NameTable::TempTb, patents, [&](const velt::db::Variant& name, const std::string& count) {
        const std::string text = name.toString();
        list.addItem(text, text, count);
    });
    // The IS NOT NULL matters: a single null in the subquery would make NOT IN true for no patent,
    // and "UnKnown" would show 0.
    const velt::db::Variant unknown =
        readValueKept("SELECT count(*) FROM SubjectAppl WHERE subject_id = ? AND filter_flag = 1 "
                      "AND appl_num NOT IN (SELECT appl_num FROM ApplInventor WHERE appl_num IS NOT NULL)",
                      {lngSubjectId});
    list.addItem("UnKnown", "UnKnown", unknown.toString());
    // Follows the "UnKnown" line so that its tick can be restored as well.
    list.restoreTicks(sumTable(), lngSubjectId);
    list.addTopNChoices();
}

void frmChart046Condition::BuildChartTable() {
    // The frame closes the bar when the build fails.
    ShowProgress(windowHandleOf(this));
    // Comes first because the applicants' names are unified next; TempTb2 leaves the inventors'
    // names in TempTb untouched.
    BuildApplAssignee(lngSubjectId, 3);
    loadUnifiedNames(lngSubjectId, lngRootId, NameKind::Applicants, NameTable::TempTb2);
    StepProgress();
    MakeChart046(lngSubjectId, itemList(0).chosen);
    StepProgress();
    CloseProgress();
}

}  // namespace velt::mgr::charts
