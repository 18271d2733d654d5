/*
 * Lists the applicants of a subject's filtered patents with their counts and passes the ticked
 * ones to the chart builder. Work tables are rebuilt first, then fillItems loads the unified names
 * into TempTb, ranks them and closes the list with the patents left over. The form's geometry and
 * chart id come in through the constructor, so a derived dialog can keep the table and list steps
 * and replace only BuildChartTable.
 */
#include "datamgr/charts/frmChart003Condition.h"

#include "datamgr/charts/ChartQueries.h"
#include "datamgr/charts/MakeChart003.h"
#include "datamgr/charts/NameUnification.h"
#include "datamgr/core/charts/WorkTables.h"

namespace velt::mgr::charts {

namespace {

ItemListSpec applicantList(TwipsRect frame, TwipsRect list, TwipsRect label, TwipsRect topN, TwipsRect allBox) {
    ItemListSpec spec;
    spec.frame = frame;
    spec.list = list;
    spec.topNLabel = label;
    spec.topN = topN;
    spec.allBox = allBox;
    spec.selectionWordId = 1093;  // "출원인"
    return spec;
}

}  // namespace

frmChart003Condition::frmChart003Condition()
    : frmChart003Condition(
          {"CHT003", 4215, 5865, {120, 240, 3975, 5055}, {840, 5400, 1575, 375}, {2520, 5400, 1575, 375}, true, false},
          applicantList({360, 720, 3615, 4455}, {120, 240, 3375, 3630}, {1800, 4095, 495, 255}, {2295, 4050, 855, 300},
                        {840, 4785, 735, 255})) {}

// The list must be added here, because fillItems and BuildChartTable both use itemList(0), also
// when a derived dialog supplies the specs.
frmChart003Condition::frmChart003Condition(const FormSpec& form, const ItemListSpec& list) : ChartDialogFrame(form) {
    Frame2 = addItemList(list).frame;
}

void frmChart003Condition::rebuildWorkTables() {
    BuildSubjectAppl(lngSubjectId, 4);
    BuildApplAssignee(lngSubjectId, 4);
}

void frmChart003Condition::fillItems() {
    ChartItemList& list = itemList(0);
    list.clear(true);
    // The list reads the rows whole and counts them itself: the scratch
    // table needs no index for it.
    loadUnifiedNames(lngSubjectId, lngRootId, NameKind::Applicants, NameTable::TempTb, ScratchIndexes::None);
    const std::int64_t total =
        readValueKept("SELECT count(*) FROM SubjectAppl WHERE subject_id = ? AND filter_flag = 1", {lngSubjectId})
            .toInt64();
    std::int64_t withApplicant = 0;
    // Equal counts are ordered by name.
    readNameRanking(NameTable::TempTb, withApplicant, [&](const velt::db::Variant& name, const std::string& count) {
        const std::string text = name.toString();
        list.addItem(text, text, count);
    });
    // Patents, not lines, are subtracted: with 50 filtered patents of which 46 have an applicant,
    // this line shows 4, however many joint applicants the 46 have.
    list.addItem("UnKnown", "UnKnown", std::to_string(total - withApplicant));
    // Runs after the last addItem so that "UnKnown" can be ticked again too.
    list.restoreTicks(sumTable(), lngSubjectId);
    list.addTopNChoices();
}

void frmChart003Condition::BuildChartTable() {
    MakeChart003(lngSubjectId, itemList(0).chosen);
}

}  // namespace velt::mgr::charts
