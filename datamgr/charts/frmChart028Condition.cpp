#include "datamgr/charts/frmChart028Condition.h"

#include "datamgr/charts/ChartQueries.h"
#include "datamgr/charts/MakeChart028.h"
#include "datamgr/core/charts/KeptReads.h"
#include "datamgr/core/db/WorkScope.h"
#include "datamgr/core/global/Busy.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/global/Progress.h"
#include "datamgr/core/global/StringTable.h"
#include "datamgr/core/global/WindowHandles.h"
#include "datamgr/core/intake/FilterApplication.h"
#include "datamgr/core/merge/PrivateWorkingCopy.h"
#include "platform/forms/FormsRuntime.h"
#include "platform/forms/Frame.h"
#include "platform/forms/ListBox.h"
#include "platform/text/AsciiText.h"

#include <memory>
#include <optional>

namespace velt::mgr::charts {

namespace {

// The list of the thread's last filling, kept by the state of the subject's
// patents when they were copied (KeptReads.h): opened again on the same
// unchanged subject, the dialog lists the same numbers without copying the
// subject's keys again.
struct KeptPatentList {
    std::int32_t subjectId = 0;
    TablesState state;
    std::vector<std::string> keys;
    std::vector<std::string> regNums;
};

std::optional<KeptPatentList>& keptPatentList() {
    thread_local std::optional<KeptPatentList> kept;
    return kept;
}

}  // namespace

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
    velt::db::Connection& conn = sharedConn().conn();
    std::optional<KeptPatentList>& kept = keptPatentList();
    const std::optional<TablesState> held = heldSubjectPatentsState(conn, lngSubjectId);
    if (kept && kept->subjectId == lngSubjectId && held && *held == kept->state) {
        strItemKey = kept->keys;
        strItemRegNum = kept->regNums;
    } else {
        kept.reset();
        const std::optional<TablesState> before = subjectPatentsState(conn, lngSubjectId);
        // The keys are copied into a working copy of this connection's own
        // (PrivateWorkingCopy.h), dropped once they are read. The file's
        // ApplMainTemp is one table that other programs empty and fill for
        // their own rows, and may hold another list's whole rows (the field
        // list leaves the subject's texts there for the main program):
        // emptying it would have this opening pay for them. A private table
        // the connection has already takes the copy, as every statement of
        // the procedures finds it first. A copy that cannot be made lists
        // nothing, as a failed fill.
        bool filled = false;
        std::unique_ptr<PrivateWorkingCopy> copy;
        bool copyMade = true;
        if (!hasPrivateTable(conn, "ApplMainTemp")) {
            try {
                copy = OpenPrivateWorkingCopy(PrivateWorkingCopy::kRecords);
            } catch (const std::exception&) {
                copyMade = false;
            }
        }
        if (copyMade) {
            WorkScope unit(conn);
            filled = intake::FillApplMainTempKeys(lngSubjectId);
            readRows("SELECT appl_num, reg_num FROM ApplMainTemp WHERE subject_id = ? ORDER BY appl_num",
                     {lngSubjectId}, [&](const velt::db::Recordset& rs) {
                         strItemKey.push_back(rs.field(0).isNull() ? std::string() : rs.field(0).toString());
                         strItemRegNum.push_back(rs.field(1).isNull() ? std::string() : rs.field(1).toString());
                     });
            unit.commit();
        }
        copy.reset();
        // Kept when the copy was made and read in one unit of work and
        // nothing was written to the subject's patents from before it to
        // now; rows read inside a caller's transaction could yet be rolled
        // back.
        if (filled && before && !conn.inTransaction() && heldSubjectPatentsState(conn, lngSubjectId) == before)
            kept = KeptPatentList{lngSubjectId, *before, strItemKey, strItemRegNum};
    }
    for (std::size_t i = 0; i < strItemKey.size(); ++i) lst1Item->AddItem(strItemKey[i] + "(" + strItemRegNum[i] + ")");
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
