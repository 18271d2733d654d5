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
    loadUnifiedNames(lngSubjectId, lngRootId, NameKind::Applicants);
    const std::int64_t total =
        readValueKept("SELECT count(*) FROM SubjectAppl WHERE subject_id = ? AND filter_flag = 1", {lngSubjectId})
            .toInt64();
    const std::int64_t withApplicant =
        readValueKept("SELECT count(*) FROM (SELECT DISTINCT col_str1 FROM TempTb)", {}).toInt64();
    // Equal counts are ordered by name.
    readRowsKept("SELECT col_str, count(*) FROM TempTb GROUP BY col_str ORDER BY count(*) DESC, col_str", {},
                 [&](const std::vector<velt::db::Variant>& row) {
                     const std::string name = row[0].toString();
                     list.addItem(name, name, row[1].toString());
                 });
    list.addItem("UnKnown", "UnKnown", std::to_string(total - withApplicant));
    list.restoreTicks(sumTable(), lngSubjectId);
    list.addTopNChoices();
}

void frmChart003Condition::BuildChartTable() {
    MakeChart003(lngSubjectId, itemList(0).chosen);
}

}  // namespace velt::mgr::charts
