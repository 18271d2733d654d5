/*
 * Reads an Excel workbook into the staging table and merges its rows into one subject under the
 * duplicate policy chosen in the dialog. Form_Load preselects the stored policy,
 * cmdFileSelect_Click only fills the path box, and cmdOk_Click does the work. The policy is stored
 * first, in a step of its own; reading the sheet and merging then share one transaction. Failures
 * from either stage are folded into a single ExcelImport result, which feeds both the message to
 * the user and the refusal text for the caller. lngSubjectId must be set before the load.
 */
#include "datamgr/exchange/frmExcelImport.h"

#include "datamgr/core/db/WorkScope.h"
#include "datamgr/core/global/Busy.h"
#include "datamgr/core/global/ErrorReason.h"
#include "datamgr/core/global/MethodFrame.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/global/Progress.h"
#include "datamgr/core/global/StringTable.h"
#include "datamgr/core/global/Subjects.h"
#include "datamgr/core/global/WindowHandles.h"
#include "datamgr/core/intake/DuplicatePolicy.h"
#include "datamgr/core/intake/IntakeSql.h"
#include "datamgr/core/merge/StagedBatchMerge.h"
#include "datamgr/exchange/ExcelHandler.h"
#include "datamgr/exchange/MergePolicy.h"
#include "platform/forms/FormsRuntime.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/Screen.h"
#include "platform/win/FileFolders.h"


#include <filesystem>

namespace velt::mgr::exchange {

using namespace velt::forms;

namespace {

// The workbooks the import reads; .xls is the format of older spreadsheet
// programs.
constexpr const char* kWorkbookFilter = "Microsoft Excel (*.xlsx;*.xls)|*.xlsx;*.xls";

}  // namespace

frmExcelImport::frmExcelImport() {
    setBorderStyle(vbFixedDialog);
    setMinButton(false);
    setMaxButton(false);
    setShowInTaskbar(false);
    setFont(vbFont("굴림체", 9));
    setWidth(6915);
    setHeight(5655);

    TabStrip1 = new TabStrip(this);
    TabStrip1->Move(60, 60, 6795, 4920);
    Frame1 = new Frame(this);
    Frame1->Move(240, 480, 6435, 870);
    txtFileName = new TextBox(Frame1);
    txtFileName->Move(180, 360, 5640, 330);
    cmdFileSelect = new CommandButton(Frame1);
    cmdFileSelect->setFont(vbFont("Arial", 9));
    cmdFileSelect->Move(5880, 360, 375, 330);
    dlgFileSelect = new CommonDialog(this);
    Frame2 = new Frame(this);
    Frame2->Move(240, 1500, 6435, 3330);
    Label1 = new Label(Frame2);
    Label1->Move(180, 360, 6075, 540);
    optCon1 = new OptionButton(Frame2);
    optCon1->Move(300, 990, 5955, 300);
    Label2 = new Label(Frame2);
    Label2->Move(660, 1320, 5595, 300);
    optCon2 = new OptionButton(Frame2);
    optCon2->Move(300, 1770, 5955, 300);
    Label3 = new Label(Frame2);
    Label3->Move(660, 2100, 5595, 300);
    optCon3 = new OptionButton(Frame2);
    optCon3->Move(300, 2550, 5955, 300);
    Label5 = new Label(Frame2);
    Label5->Move(660, 2880, 5595, 300);
    cmdHelp = new CommandButton(this);
    cmdHelp->Move(60, 5130, 1335, 375);
    cmdOk = new CommandButton(this);
    cmdOk->Move(4080, 5130, 1335, 375);
    cmdClose = new CommandButton(this);
    cmdClose->Move(5520, 5130, 1335, 375);
    // Both frames are siblings laid over the strip, Frame2 ending at 4830 and the strip at 4980,
    // so the strip must stay beneath them to leave their controls visible and clickable.
    TabStrip1->lower();

    QObject::connect(cmdFileSelect, &CommandButton::Click, this,
                     [this] { runUserHandler([this] { cmdFileSelect_Click(); }); });
    QObject::connect(cmdOk, &CommandButton::Click, this, [this] { runUserHandler([this] { cmdOk_Click(); }); });
    QObject::connect(cmdClose, &CommandButton::Click, this, [this] { runUserHandler([this] { cmdClose_Click(); }); });
}

// The fields and the path box are cleared before anything can fail, so a load that breaks off does
// not show a path or name from before.
void frmExcelImport::Form_Load() {
    strSubjectName.clear();
    strFileName.clear();
    txtFileName->setText({});
    try {
        EnsureDatabase();
        strSubjectName = GetSubjectName(lngSubjectId);
        setCaption(std::string(kMessageTitle) + " - " + strSubjectName);
        TabStrip1->Tabs(1).setCaption(LoadResString(1295));
        Frame1->setCaption(LoadResString(1243));
        cmdFileSelect->setCaption("▼");
        Frame2->setCaption(LoadResString(1055));
        Label1->setCaption(LoadResString(1296));
        optCon1->setCaption(LoadResString(1300));
        Label2->setCaption(LoadResString(1297));
        optCon2->setCaption(LoadResString(1301));
        Label3->setCaption(LoadResString(1298));
        optCon3->setCaption(LoadResString(1302));
        Label5->setCaption(LoadResString(1299));
        cmdOk->setCaption(LoadResString(1250));
        cmdClose->setCaption(LoadResString(1251));
        cmdHelp->setCaption(LoadResString(1252));
        Move((Screen.Width() - Width()) / 2, (Screen.Height() - Height()) / 2);
        cmdHelp->setVisible(false);

        // The stored policy is turned into an option number from 1 to 3, and a number other than 1
        // or 3 selects optCon2, so one button is set whatever the store holds. cmdOk_Click maps
        // the buttons back the same way: a stored option 3 selects optCon3, and an OK without a
        // change stores 3 again.
        const int option = policyOptionOf(intake::GetMergeType());
        (option == 1 ? optCon1 : option == 3 ? optCon3 : optCon2)->setValue(true);
        EndBusy();
    } catch (const std::exception&) {
        // The dialog opens with what was set so far.
        EndBusy();
        if (gRs && gRs->isOpen()) gRs->close();
    }
}

void frmExcelImport::cmdFileSelect_Click() {
    dlgFileSelect->setFilter(kWorkbookFilter);
    dlgFileSelect->setFilterIndex(1);
    // The folder of the file typed or chosen in this dialog, else where the
    // user last went for a workbook (the documents folder the first time).
    const std::filesystem::path typed(txtFileName->Text());
    std::error_code ec;
    // The parent folder is used only if the path has one and it exists as a directory.
    // "C:\data\a.xlsx" starts in C:\data when that folder is there, while a bare "a.xlsx" has no
    // parent and falls back to the remembered folder. The error code overload keeps an unreadable
    // path from throwing; it just counts as no directory.
    dlgFileSelect->setInitDir(!typed.empty() && typed.has_parent_path() &&
                                      std::filesystem::is_directory(typed.parent_path(), ec)
                                  ? typed.parent_path().string()
                                  : velt::win::startFolderFor(velt::win::kWorkbookFiles));
    // Cancelling leaves the path box as it was.
    if (!dlgFileSelect->ShowOpen()) return;
    const std::string chosen = dlgFileSelect->FileName();
    // Only an existing regular file is taken over and its folder remembered; for anything else the
    // box keeps its earlier text and the user gets a message.
    if (std::filesystem::is_regular_file(chosen, ec)) {
        velt::win::rememberFolderOf(velt::win::kWorkbookFiles, chosen);
        txtFileName->setText(chosen);
    } else {
        MsgBox(LoadResString(1311), vbInformation + vbOKOnly, kMessageTitle);
    }
}

void frmExcelImport::cmdOk_Click() {
    // Only an empty box is refused here, before the progress bar opens. Whether a typed path can
    // be read shows later, when ImportExcelSheet tries it.
    if (txtFileName->Text().empty()) {
        MsgBox("파일을 선택하십시요", vbOKOnly);
        return;
    }
    strFileName = txtFileName->Text();
    ShowProgress(windowHandleOf(this));
    ShowHourglass();

    // If neither of the first two buttons is set, the option is 3.
    const int option = optCon1->Value() ? 1 : optCon2->Value() ? 2 : 3;
    try {
        // Stored before the import's transaction begins, so the chosen policy stays stored even
        // when the import then fails and is undone.
        StoreMergeType(option);
    } catch (const std::exception& e) {
        // No merge starts under a policy the user did not choose.
        ShowDefaultPointer();
        // This path returns before the common clean-up further down, so it has to restore the
        // pointer and close the bar itself. It does not unload: the dialog stays open with the
        // user's choices for another try.
        CloseProgress();
        MsgBox(std::string("중복해결방식을 저장하지 못했습니다.\n") + ErrorReason(e), vbCritical + vbOKOnly,
               kMessageTitle);
        return;
    }

    ExcelImport result;
    bool duplicatesReported = false;
    try {
        EnsureDatabase();
        // Covers the reading as well as the merge. Each way out of this block without the commit,
        // including a sheet that gave no rows to merge, undoes the staging too.
        WorkScope tx(intake::connection());
        result = ImportExcelSheet(lngSubjectId, strFileName);
        if (result.result > 0) {
            // The third argument is the subject the rows come from; a workbook has none, hence -1.
            // The merge takes its rows from what ImportExcelSheet has just staged, so the two
            // calls cannot be swapped.
            const MergeOutcome merged = MergeTempIntoSubject("EXCEL", lngSubjectId, -1, "Merge", strFileName);
            if (merged) {
                tx.commit();
                duplicatesReported = merged.duplicatesReported;
                gintDialogResult = 1;
            } else {
                // A merge reports failure by its return value, not only by throwing. Both ways are
                // put into the same form, StagingFailed with -1 and a reason, so a count of, say,
                // 40 rows read does not remain in the result as if they had been merged.
                result.outcome = ExcelImport::Outcome::StagingFailed;
                result.result = -1;
                result.detail = merged.error;
            }
        }
    } catch (const std::exception& e) {
        result.outcome = ExcelImport::Outcome::StagingFailed;
        result.result = -1;
        result.detail = ErrorReason(e);
    }
    // The report of numbers staged twice is committed now; the main
    // program can read it.
    if (duplicatesReported) NotifyMainMessage(0);
    // The waiting state ends before the message appears, for success and failure alike.
    ShowDefaultPointer();
    CloseProgress();
    ShowExcelImportMessage(result);
    // The menu's caller reads what was wrong, not "succeed" beside -1.
    gstrDialogRefusal = ExcelImportRefusal(result);
    Unload();
}

void frmExcelImport::cmdClose_Click() {
    gintDialogResult = -1;
    Unload();
}

}  // namespace velt::mgr::exchange
