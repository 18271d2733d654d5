/*
 * Offers the fixed table of patent fields as a tick list and hands the chosen ones to the chart
 * builder. The frame calls fillItems to load the list and BuildChartTable to write the result;
 * both work on the single item list added in the constructor.
 */
#include "datamgr/charts/frmChart045Condition.h"

#include "datamgr/charts/MakeChart045.h"
#include "datamgr/core/global/Progress.h"
#include "datamgr/core/global/StringTable.h"
#include "datamgr/core/global/WindowHandles.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/Label.h"
#include "platform/forms/ListBox.h"
#include "shared/PatentFields.h"

namespace velt::mgr::charts {

namespace {

ItemListSpec fieldList() {
    ItemListSpec spec;
    spec.frame = {360, 720, 3615, 5895};
    spec.frameCaptionId = 1216;  // "항목선택"
    spec.list = {120, 240, 3375, 5520};
    spec.allBox = {840, 6720, 735, 255};
    spec.selectionWordId = 1217;  // "항목"
    return spec;
}

}  // namespace

frmChart045Condition::frmChart045Condition()
    : ChartDialogFrame(
          {"CHT045", 4320, 7920, {120, 240, 4095, 6975}, {840, 7320, 1575, 375}, {2520, 7320, 1575, 375}, false, false}) {
    ChartItemList& list = addItemList(fieldList());
    Frame2 = list.frame;
    // The field list has no top-N box.
    list.topN->setVisible(false);
    list.topNLabel->setVisible(false);
}

void frmChart045Condition::fillItems() {
    ChartItemList& list = itemList(0);
    list.clear(false);
    // The column name is the key and the caption the visible text; the count stays empty, as a
    // field has none.
    for (const velt::fields::PatentField& field : velt::fields::kPatentFields) {
        const std::string caption = LoadResString(field.captionId);
        list.items.add(field.column, caption, std::string());
        list.list->AddItem(caption);
    }
    // Ticks can be restored only once the items exist.
    list.restoreTicks(sumTable(), lngSubjectId);
}

// An error in the build leaves this method before CloseProgress.
void frmChart045Condition::BuildChartTable() {
    ShowProgress(windowHandleOf(this));
    MakeChart045(lngSubjectId, itemList(0).chosen);
    CloseProgress();
}

}  // namespace velt::mgr::charts
