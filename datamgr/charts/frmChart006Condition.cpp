/*
 * Lists the inventors of a subject's filtered patents with their counts and writes their shares.
 * The constructor takes the chart id and the word for the empty-choice message, so other inventor
 * charts can reuse the form. After the work tables are rebuilt, fillItems goes through TempTb to
 * the ranked list, and BuildChartTable passes on both the full list and the choice.
 */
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

// A derived dialog gets the same layout and one list at index 0. The root subject is read (first
// flag true) because fillItems unifies the names through it.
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
    // The list reads the rows whole and counts them itself: the scratch
    // table needs no index for it.
    loadUnifiedNames(lngSubjectId, lngRootId, NameKind::Inventors, NameTable::TempTb, ScratchIndexes::None);
    const std::int64_t total =
        readValueKept("SELECT count(*) FROM SubjectAppl WHERE subject_id = ? AND filter_flag = 1", {lngSubjectId})
            .toInt64();
    std::int64_t withInventor = 0;
    // Equal counts are ordered by name.
    readNameRanking(NameTable::TempTb, withInventor, [&](const velt::db::Variant& name, const std::string& count) {
        // A person has no code of its own, so the unified name serves as both code and label.
        const std::string text = name.toString();
        list.addItem(text, text, count);
    });
    // withInventor is set by the ranking above, so this line cannot be added earlier. With 30
    // filtered patents and 27 having an inventor it shows 3.
    list.addItem("UnKnown", "UnKnown", std::to_string(total - withInventor));
    list.restoreTicks(sumTable(), lngSubjectId);
    list.addTopNChoices();
}

void frmChart006Condition::BuildChartTable() {
    const ChartItemList& list = itemList(0);
    MakeChart006(lngSubjectId, list.items, list.chosen);
}

}  // namespace velt::mgr::charts
