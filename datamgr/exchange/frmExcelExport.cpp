/*
 * Writes one subject's patents, the whole set or only the filtered ones, to an Excel workbook.
 * Form_Load reads the stored name and counts, and cmdOk_Click uses those counts to decide whether
 * a choice can be exported. The OK handler then keeps a fixed order: open the private copy, stage
 * the rows, name their kinds, commit, write the workbook, show the result. Staging and writing are
 * linked only by the staged rows, so the copy has to stay open across both. lngSubjectId must be
 * set before the load, and the outcome is left in gintDialogResult.
 */
#include "datamgr/exchange/frmExcelExport.h"

#include "datamgr/core/db/WorkScope.h"
#include "datamgr/core/global/Busy.h"
#include "datamgr/core/global/ErrorReason.h"
#include "datamgr/core/global/MethodFrame.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/global/Progress.h"
#include "datamgr/core/global/StringTable.h"
#include "datamgr/core/global/WindowHandles.h"
#include "datamgr/core/intake/IntakeSql.h"
#include "datamgr/core/merge/PrivateWorkingCopy.h"
#include "datamgr/core/merge/WorkingCopies.h"
#include "datamgr/exchange/ExcelHandler.h"
#include "platform/db/Recordset.h"
#include "platform/forms/FormsRuntime.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/Screen.h"

#include <filesystem>
#include <memory>

namespace velt::mgr::exchange {

using namespace velt::forms;

frmExcelExport::frmExcelExport() {
    setBorderStyle(vbFixedDialog);
    setMinButton(false);
    setMaxButton(false);
    setShowInTaskbar(false);
    setFont(vbFont("굴림체", 9));
    setWidth(5175);
    setHeight(2790);

    TabStrip1 = new TabStrip(this);
    TabStrip1->Move(60, 60, 5055, 2070);
    Frame1 = new Frame(this);
    Frame1->Move(240, 480, 4695, 1470);
    optTotal = new OptionButton(Frame1);
    optTotal->Move(360, 390, 4140, 300);
    optFilter = new OptionButton(Frame1);
    optFilter->Move(360, 870, 4140, 300);
    cmdHelp = new CommandButton(this);
    cmdHelp->Move(60, 2250, 1335, 375);
    cmdOk = new CommandButton(this);
    cmdOk->Move(2340, 2250, 1335, 375);
    cmdClose = new CommandButton(this);
    cmdClose->Move(3780, 2250, 1335, 375);
    // The frame is a sibling of the tab strip, not its child, and lies inside its area: the strip
    // spans 60 to 5115 across, the frame 240 to 4935. The strip therefore has to be at the bottom
    // of the stacking order, or it would cover the frame and its option buttons.
    TabStrip1->lower();

    QObject::connect(cmdOk, &CommandButton::Click, this, [this] { runUserHandler([this] { cmdOk_Click(); }); });
    QObject::connect(cmdClose, &CommandButton::Click, this, [this] { runUserHandler([this] { cmdClose_Click(); }); });
}

// A subject without a row, or a count that is NULL, keeps the values cleared here. With cnt_total
// 120 and cnt_filtered NULL the buttons end in "(120)" and "(0)", and OK then refuses the second
// choice.
void frmExcelExport::Form_Load() {
    strSubjectName.clear();
    lngTotalCount = 0;
    lngFilterCount = 0;
    try {
        EnsureDatabase();
        velt::db::Recordset& rs = sharedRs();
        intake::openRows(rs, "SELECT subject_name, cnt_total, cnt_filtered FROM ArcSubjectTree WHERE subject_id = ?",
                         {lngSubjectId});
        if (!rs.eof()) {
            strSubjectName = intake::textOf(rs["subject_name"]);
            if (!rs["cnt_total"].isNull()) lngTotalCount = rs["cnt_total"].toInt32();
            if (!rs["cnt_filtered"].isNull()) lngFilterCount = rs["cnt_filtered"].toInt32();
        }
        rs.close();

        setCaption(std::string(kMessageTitle) + " - " + strSubjectName);
        TabStrip1->Tabs(1).setCaption(LoadResString(1287));
        Frame1->setCaption(LoadResString(1052));
        optTotal->setCaption(LoadResString(1053) + "(" + std::to_string(lngTotalCount) + ")");
        optFilter->setCaption(LoadResString(1054) + "(" + std::to_string(lngFilterCount) + ")");
        cmdOk->setCaption(LoadResString(1250));
        cmdClose->setCaption(LoadResString(1251));
        cmdHelp->setCaption(LoadResString(1252));
        Move((Screen.Width() - Width()) / 2, (Screen.Height() - Height()) / 2);
        cmdHelp->setVisible(false);
        optTotal->setValue(true);
        EndBusy();
    } catch (const std::exception&) {
        // The dialog opens with what was set so far.
        EndBusy();
        // A throw between opening the query and closing it can leave the shared recordset open, so
        // it is closed here before other code needs it.
        if (gRs && gRs->isOpen()) gRs->close();
    }
}

void frmExcelExport::cmdOk_Click() {
    const bool all = optTotal->Value();
    // The test uses the count read at load; the rows are not counted again. It comes before the
    // progress bar and the hourglass, so this early return has nothing to undo.
    if ((all ? lngTotalCount : lngFilterCount) == 0) {
        MsgBox(LoadResString(1293) + "\n", vbInformation + vbOKOnly, kMessageTitle);
        return;
    }
    ShowProgress(windowHandleOf(this));
    ShowHourglass();
    ExcelExport result;
    try {
        EnsureDatabase();
        // The patents are staged in a working copy private to this
        // connection: taking them out only reads the file, so a file that
        // can only be read here is exported as any, no other program's
        // refill of the file's working copy comes between the staging and
        // the workbook, and no lock of the file is held while it is written.
        const std::unique_ptr<PrivateWorkingCopy> copy = OpenPrivateWorkingCopy(PrivateWorkingCopy::kRecords);
        {
            // The inner block ends the transaction before the workbook is written, while the copy,
            // declared outside the block, outlives it and still holds the rows to export.
            WorkScope tx(intake::connection());
            if (all)
                CopySubjectToTemp(lngSubjectId);
            else
                CopyFilteredSubjectToTemp(lngSubjectId);
            StepProgress();
            // Works on the rows just staged, so it must follow the copy step and come before the
            // export reads them.
            NameKindsInTemp();
            tx.commit();
        }
        StepProgress();
        result = ExportSubjectToExcel();
    } catch (const std::exception& e) {
        // Whole or not at all: a workbook written before the failure goes.
        if (!result.path.empty()) {
            std::error_code ignored;
            std::filesystem::remove(result.path, ignored);
        }
        // Starting from an empty result drops whatever the export had filled in, so the message
        // below reports only the read failure and its reason.
        result = ExcelExport{};
        result.failure = ExcelExport::Failure::CannotRead;
        result.description = ErrorReason(e);
    }
    // The bar and the hourglass go first, so that neither is still showing when the result is
    // presented.
    CloseProgress();
    ShowDefaultPointer();
    ShowExcelExport(result);
    gintDialogResult = -1;
    Unload();
}

void frmExcelExport::cmdClose_Click() {
    gintDialogResult = -1;
    Unload();
}

}  // namespace velt::mgr::exchange
