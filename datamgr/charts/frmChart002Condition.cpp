/*
 * Lists the inventors of a subject's filtered patents with their counts and passes the ticked ones
 * to the chart builder. rebuildWorkTables has to run before fillItems, which reads SubjectAppl
 * itself and gathers the unified names in the scratch table TempTb. BuildChartTable then needs
 * only the chosen items, since this chart has no column for the rest.
 */
#include "datamgr/charts/frmChart002Condition.h"

#include "datamgr/charts/ChartQueries.h"
#include "datamgr/charts/MakeChart002.h"
#include "datamgr/charts/NameUnification.h"
#include "datamgr/core/charts/WorkTables.h"

namespace velt::mgr::charts {

namespace {

ItemListSpec inventorList() {
    ItemListSpec spec;
    spec.frame = {360, 720, 3615, 4455};
    spec.list = {120, 240, 3375, 3630};
    spec.topNLabel = {1800, 4095, 495, 255};
    spec.topN = {2295, 4050, 855, 300};
    // Measured from the dialog like the frame, while list, label and combo are measured from the
    // frame: the combo sits at 720 + 4050 = 4770, on the row of this box.
    spec.allBox = {840, 4785, 735, 255};
    spec.selectionWordId = 1019;  // "발명인"
    return spec;
}

}  // namespace

frmChart002Condition::frmChart002Condition()
    : ChartDialogFrame(
          {"CHT002", 4200, 5880, {120, 240, 3975, 5055}, {840, 5400, 1575, 375}, {2520, 5400, 1575, 375}, true, false}) {
    Frame2 = addItemList(inventorList()).frame;
}

void frmChart002Condition::rebuildWorkTables() {
    BuildSubjectAppl(lngSubjectId, 4);
    BuildApplInventor(lngSubjectId, 4);
}

void frmChart002Condition::fillItems() {
    ChartItemList& list = itemList(0);
    list.clear(true);
    // The list reads the rows whole and counts them itself: the scratch
    // table needs no index for it.
    loadUnifiedNames(lngSubjectId, lngRootId, NameKind::Inventors, NameTable::TempTb, ScratchIndexes::None);
    const std::int64_t total =
        readValueKept("SELECT count(*) FROM SubjectAppl WHERE subject_id = ? AND filter_flag = 1", {lngSubjectId})
            .toInt64();
    std::int64_t withInventor = 0;
    // Equal counts are ordered by name.
    readNameRanking(NameTable::TempTb, withInventor, [&](const velt::db::Variant& name, const std::string& count) {
        const std::string text = name.toString();
        list.addItem(text, text, count);
    });
    // Has to follow the ranking, which sets withInventor. The line counts cannot replace it,
    // because a patent with three inventors adds to three lines: of 10 patents, 8 with inventors,
    // 2 remain here.
    list.addItem("UnKnown", "UnKnown", std::to_string(total - withInventor));
    list.restoreTicks(sumTable(), lngSubjectId);
    list.addTopNChoices();
}

void frmChart002Condition::BuildChartTable() {
    MakeChart002(lngSubjectId, itemList(0).chosen);
}

}  // namespace velt::mgr::charts
