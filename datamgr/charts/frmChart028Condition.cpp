#include "datamgr/charts/frmChart028Condition.h"

#include "datamgr/charts/ChartQueries.h"
#include "datamgr/charts/MakeChart028.h"
#include "datamgr/core/global/Busy.h"
#include "datamgr/core/global/Progress.h"
#include "datamgr/core/global/StringTable.h"
#include "datamgr/core/global/WindowHandles.h"
#include "datamgr/core/intake/FilterApplication.h"
#include "platform/forms/FormsRuntime.h"
#include "platform/forms/Frame.h"
#include "platform/forms/ListBox.h"
#include "platform/text/AsciiText.h"

namespace velt::mgr::charts {

frmChart028Condition::frmChart028Condition()
    : ChartDialogFrame(
          {"CHT028", 6465, 7815, {120, 240, 6255, 6975}, {3120, 7320, 1575, 375}, {4800, 7320, 1575, 375}, false, false}) {
    Frame2 = new velt::forms::Frame(this);
    Frame2->Move(360, 720, 5895, 6375);
    lst1Item = new velt::forms::ListBox(Frame2, velt::forms::vbListBoxStandard);
    lst1Item->Move(120, 240, 5655, 6000);
    QObject::connect(lst1Item, &velt::forms::ListBox::DblClick, this,
                     [this] { velt::forms::runUserHandler([this] { lst1Item_DblClick(); }); });
}

void frmChart028Condition::setCaptions() {
    Frame2->setCaption(LoadResString(1213));
}

void frmChart028Condition::fillItems() {
    lst1Item->Clear();
    strItemKey.clear();
    strItemRegNum.clear();
    intake::FillApplMainTempKeys(lngSubjectId);
    readRows("SELECT appl_num, reg_num FROM ApplMainTemp WHERE subject_id = ? ORDER BY appl_num", {lngSubjectId},
             [&](const velt::db::Recordset& rs) {
                 const std::string appl = rs.field(0).isNull() ? std::string() : rs.field(0).toString();
                 const std::string reg = rs.field(1).isNull() ? std::string() : rs.field(1).toString();
                 strItemKey.push_back(appl);
                 strItemRegNum.push_back(reg);
                 lst1Item->AddItem(appl + "(" + reg + ")");
             });
    // The number chosen last, when it is still listed (exact match).
    const velt::db::Variant saved =
        readValue("SELECT sel_conditions FROM CHT028Sum WHERE subject_id = ?", {lngSubjectId});
    if (saved.isEmpty() || saved.isNull()) return;
    const std::string number(velt::text::trimAsciiSpace(saved.toString()));
    for (std::size_t i = 0; i < strItemKey.size(); ++i) {
        if (!number.empty() && strItemKey[i] == number) {
            lst1Item->setListIndex(static_cast<int>(i));
            break;
        }
    }
}

bool frmChart028Condition::checkOptions() {
    const int chosen = lst1Item->ListIndex();
    if (chosen < 0 || chosen >= static_cast<int>(strItemKey.size())) {
        ShowMessage(SelectionMessage(1156));  // "특허"
        return false;
    }
    strSelApplNum = strItemKey[static_cast<std::size_t>(chosen)];
    strSelRegNum = strItemRegNum[static_cast<std::size_t>(chosen)];
    return true;
}

void frmChart028Condition::BuildChartTable() {
    ShowProgress(windowHandleOf(this));
    ShowHourglass();
    std::string appl = strSelApplNum;
    std::string reg = strSelRegNum;
    try {
        storeCitationChart(lngSubjectId, appl, reg);
    } catch (...) {
        ShowDefaultPointer();
        throw;
    }
    ShowDefaultPointer();
    CloseProgress();
}

}  // namespace velt::mgr::charts
