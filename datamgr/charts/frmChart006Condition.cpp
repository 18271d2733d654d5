#include "datamgr/charts/frmChart006Condition.h"

#include "datamgr/charts/ChartQueries.h"
#include "datamgr/charts/MakeChart006.h"
#include "datamgr/charts/NameUnification.h"
#include "datamgr/core/charts/WorkTables.h"

namespace velt::mgr::charts {

namespace {

ItemListSpec inventorList(int selectionWordId) {
    ItemListSpec spec;
    spec.frame = {360, 720, 3375, 4455};
    spec.list = {120, 240, 3135, 3630};
    spec.topNLabel = {1560, 4095, 495, 255};
    spec.topN = {2040, 4050, 855, 300};
    spec.allBox = {840, 4785, 735, 255};
    spec.selectionWordId = selectionWordId;
    return spec;
}

}  // namespace

frmChart006Condition::frmChart006Condition() : frmChart006Condition("CHT006", 1094) {}  // "발명자"

frmChart006Condition::frmChart006Condition(const char* chartId, int selectionWordId)
    : ChartDialogFrame(
          {chartId, 4110, 5865, {120, 240, 3855, 5055}, {720, 5400, 1575, 375}, {2400, 5400, 1575, 375}, true, false}) {
    Frame2 = addItemList(inventorList(selectionWordId)).frame;
}

void frmChart006Condition::rebuildWorkTables() {
    BuildSubjectAppl(lngSubjectId, 4);
    BuildApplInventor(lngSubjectId, 4);
}

void frmChart006Condition::fillItems() {
    ChartItemList& list = itemList(0);
    list.clear(true);
    loadUnifiedNames(lngSubjectId, lngRootId, NameKind::Inventors);
    const std::int64_t total =
        readValueKept("SELECT count(*) FROM SubjectAppl WHERE subject_id = ? AND filter_flag = 1", {lngSubjectId})
            .toInt64();
    const std::int64_t withInventor =
        readValueKept("SELECT count(*) FROM (SELECT DISTINCT col_str1 FROM TempTb)", {}).toInt64();
    // Equal counts are ordered by name.
    readRowsKept("SELECT col_str, count(*) FROM TempTb GROUP BY col_str ORDER BY count(*) DESC, col_str", {},
                 [&](const std::vector<velt::db::Variant>& row) {
                     const std::string name = row[0].toString();
                     list.addItem(name, name, row[1].toString());
                 });
    list.addItem("UnKnown", "UnKnown", std::to_string(total - withInventor));
    list.restoreTicks(sumTable(), lngSubjectId);
    list.addTopNChoices();
}

void frmChart006Condition::BuildChartTable() {
    const ChartItemList& list = itemList(0);
    MakeChart006(lngSubjectId, list.items, list.chosen);
}

}  // namespace velt::mgr::charts
