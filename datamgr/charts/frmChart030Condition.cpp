/*
 * Offers inventors and applicants in two independent lists and passes the ticked names of both to
 * MakeChart030. The constructor fixes the order, inventors as itemList(0) and applicants as
 * itemList(1), and fillItems and BuildChartTable depend on it. On each filling the unified names
 * go into a scratch table per list, are counted there by fillNames, and stay for the builder to
 * read.
 */
#include "datamgr/charts/frmChart030Condition.h"

#include "datamgr/charts/ChartQueries.h"
#include "datamgr/charts/MakeChart030.h"
#include "datamgr/charts/NameUnification.h"
#include "datamgr/core/charts/WorkTables.h"
#include "datamgr/core/global/StringTable.h"
#include "platform/forms/Frame.h"

namespace velt::mgr::charts {

namespace {

ItemListSpec inventorList() {
    ItemListSpec spec;
    spec.frame = {3360, 720, 3015, 4455};
    spec.list = {120, 240, 2775, 3630};
    spec.topNLabel = {1395, 4035, 495, 255};
    spec.topN = {1920, 3990, 975, 300};
    spec.allBox = {240, 3990, 855, 255};
    // Makes the box's position relative to the frame: 720 + 3990 puts it at 4710 on the form,
    // level with the applicants' box, which is placed on the form directly.
    spec.allBoxInFrame = true;
    spec.savedIn = ItemListSpec::SavedIn::SelConditions;
    spec.selectionWordId = 1019;  // "발명인"
    return spec;
}

ItemListSpec applicantList() {
    ItemListSpec spec;
    spec.frame = {360, 720, 2895, 4455};
    spec.list = {120, 240, 2655, 3630};
    spec.topNLabel = {1365, 4035, 495, 255};
    spec.topN = {1845, 3990, 855, 300};
    spec.allBox = {600, 4710, 735, 255};
    spec.savedIn = ItemListSpec::SavedIn::SelConditions1;
    spec.selectionWordId = 1020;  // "출원인"
    return spec;
}

// The names of a scratch table, most rows first, equal counts by name.
void fillNames(ChartItemList& list, const char* table) {
    // A table name cannot be a bound parameter, so it is joined into the statement; the callers
    // pass only fixed names. NULL names are left out: rows B, A, B, NULL list B with 2, then A
    // with 1.
    readRowsKept(std::string("SELECT col_str, count(*) FROM ") + table +
                     " WHERE col_str IS NOT NULL GROUP BY col_str ORDER BY count(*) DESC, col_str",
                 {}, [&](const std::vector<velt::db::Variant>& row) {
                     const std::string name = row[0].toString();
                     list.addItem(name, name, row[1].toString());
                 });
}

}  // namespace

frmChart030Condition::frmChart030Condition()
    : ChartDialogFrame(
          {"CHT030", 6540, 5865, {120, 240, 6375, 5055}, {3240, 5400, 1575, 375}, {4920, 5400, 1575, 375}, true, false}) {
    // The inventors are list 1: OK asks for them first.
    ChartItemList& inventors = addItemList(inventorList());
    // The inventors reference is still used after this call, so addItemList must keep earlier
    // references valid.
    ChartItemList& applicants = addItemList(applicantList());
    Frame3 = inventors.frame;
    lbl1Item = inventors.topNLabel;
    Frame2 = applicants.frame;
    lbl2Item = applicants.topNLabel;
}

void frmChart030Condition::setCaptions() {
    Frame2->setCaption(LoadResString(1093) + " " + LoadResString(1013));
    Frame3->setCaption(LoadResString(1094) + " " + LoadResString(1013));
}

void frmChart030Condition::rebuildWorkTables() {
    BuildSubjectAppl(lngSubjectId, 1);
    BuildApplAssignee(lngSubjectId, 3);
    BuildApplInventor(lngSubjectId, 3);
}

void frmChart030Condition::fillItems() {
    ChartItemList& inventors = itemList(0);
    ChartItemList& applicants = itemList(1);
    inventors.clear(true);
    applicants.clear(true);
    loadUnifiedNames(lngSubjectId, lngRootId, NameKind::Inventors, NameTable::TempTb);
    fillNames(inventors, "TempTb");
    // A second table, because the inventor rows in TempTb must still be there when the matrix is
    // built.
    loadUnifiedNames(lngSubjectId, lngRootId, NameKind::Applicants, NameTable::TempTb2);
    fillNames(applicants, "TempTb2");
    inventors.restoreTicks(sumTable(), lngSubjectId);
    applicants.restoreTicks(sumTable(), lngSubjectId);
    inventors.addTopNChoices();
    applicants.addTopNChoices();
}

void frmChart030Condition::BuildChartTable() {
    MakeChart030(lngSubjectId, itemList(0).chosen, itemList(1).chosen);
}

}  // namespace velt::mgr::charts
