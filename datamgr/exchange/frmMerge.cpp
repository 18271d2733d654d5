/*
 * Copies the patents of another subject, all or only the filtered ones, into the subject the
 * dialog was opened for. Form_Load fills the drop-down through LoadSubjectList, which keeps the
 * ids in a vector parallel to the rows, and both handlers turn the selected row into an id through
 * that vector. cmdPreview_Click hands the pair of subjects to frmMergeInfo, while cmdOk_Click
 * stages the chosen subject's rows and merges them in one transaction. lngSubjectId must be set
 * before the load, since it also keeps the subject itself out of the list.
 */
#include "datamgr/exchange/frmMerge.h"

#include "datamgr/core/db/WorkScope.h"
#include "datamgr/core/global/Busy.h"
#include "datamgr/core/global/ErrorReason.h"
#include "datamgr/core/global/MethodFrame.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/global/Notices.h"
#include "datamgr/core/global/Progress.h"
#include "datamgr/core/global/SqlHelpers.h"
#include "datamgr/core/global/StringTable.h"
#include "datamgr/core/global/Subjects.h"
#include "datamgr/core/global/WindowHandles.h"
#include "datamgr/core/intake/IntakeSql.h"
#include "datamgr/core/merge/StagedBatchMerge.h"
#include "datamgr/core/merge/WorkingCopies.h"
#include "datamgr/exchange/frmMergeInfo.h"
#include "platform/db/Recordset.h"
#include "platform/forms/FormsRuntime.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/Screen.h"

namespace velt::mgr::exchange {

using namespace velt::forms;

frmMerge::frmMerge() {
    setBorderStyle(vbFixedDialog);
    setMinButton(false);
    setMaxButton(false);
    setShowInTaskbar(false);
    setFont(vbFont("굴림체", 9));
    setWidth(6855);
    setHeight(3135);

    TabStrip1 = new TabStrip(this);
    TabStrip1->Move(120, 120, 6615, 2415);
    fraTech = new Frame(this);
    fraTech->Move(240, 600, 6255, 840);
    cboSubject = new ComboBox(fraTech, vbComboDropdownList);
    cboSubject->Move(360, 360, 3735, 300);
    Frame1 = new Frame(this);
    Frame1->Move(240, 1560, 6255, 735);
    optTotal = new OptionButton(Frame1);
    optTotal->Move(600, 330, 1455, 255);
    optFilter = new OptionButton(Frame1);
    optFilter->Move(3000, 330, 2055, 255);
    cmdHelp = new CommandButton(this);
    cmdHelp->Move(120, 2640, 1575, 375);
    cmdPreview = new CommandButton(this);
    cmdPreview->Move(1800, 2640, 1575, 375);
    cmdOk = new CommandButton(this);
    cmdOk->Move(3480, 2640, 1575, 375);
    cmdClose = new CommandButton(this);
    cmdClose->Move(5160, 2640, 1575, 375);
    // The two frames are siblings of the strip and lie within its area, from 600 down to 2295
    // against the strip's 120 to 2535, so the strip has to stay behind them.
    TabStrip1->lower();

    QObject::connect(cmdPreview, &CommandButton::Click, this,
                     [this] { runUserHandler([this] { cmdPreview_Click(); }); });
    QObject::connect(cmdOk, &CommandButton::Click, this, [this] { runUserHandler([this] { cmdOk_Click(); }); });
    QObject::connect(cmdClose, &CommandButton::Click, this, [this] { runUserHandler([this] { cmdClose_Click(); }); });
}

void frmMerge::Form_Load() {
    strSubjectName.clear();
    lngSubjectIds.clear();
    intSubjectCount = 0;
    try {
        EnsureDatabase();
        strSubjectName = GetSubjectName(lngSubjectId);
        setCaption(std::string(kMessageTitle) + " - " + strSubjectName);
        Move((Screen.Width() - Width()) / 2, (Screen.Height() - Height()) / 2);
        TabStrip1->Tabs(1).setCaption(LoadResString(1049));
        fraTech->setCaption(LoadResString(1050));
        Frame1->setCaption(LoadResString(1052));
        optTotal->setCaption(LoadResString(1053));
        optFilter->setCaption(LoadResString(1054));
        cmdHelp->setCaption(LoadResString(1252));
        cmdPreview->setCaption(LoadResString(1152));
        cmdOk->setCaption(LoadResString(1250));
        cmdClose->setCaption(LoadResString(1251));
        cmdHelp->setVisible(false);
        optTotal->setValue(true);
        // The list comes last, so a query that fails still leaves a dialog with its captions,
        // position and default choice. With an empty list both Preview and OK stop at the check
        // for a selected row.
        LoadSubjectList();
        EndBusy();
    } catch (const std::exception&) {
        // The dialog opens with the list as far as it was filled.
        EndBusy();
        if (gRs && gRs->isOpen()) gRs->close();
    }
}

// Offers each subject with an id above 1 except the receiving one, ordered by name. With ids 1, 5,
// 7 and 9 and lngSubjectId 7, the list holds 5 and 9. Row i of the drop-down belongs to
// lngSubjectIds[i], so rows must be added in step with the ids and must not be re-sorted in the
// control.
void frmMerge::LoadSubjectList() {
    EnsureDatabase();
    velt::db::Recordset& rs = sharedRs();
    intake::openRows(rs,
                     "SELECT subject_id, subject_name FROM ArcSubjectTree WHERE subject_id > 1 AND subject_id <> ? "
                     "ORDER BY subject_name",
                     {lngSubjectId});
    intSubjectCount = static_cast<std::int32_t>(rs.recordCount());
    lngSubjectIds.reserve(static_cast<std::size_t>(intSubjectCount));
    for (; !rs.eof(); rs.moveNext()) {
        // The id goes in before the row: if reading the name throws, an id may lack its row, but
        // no row lacks its id, so a selected index stays within the vector.
        lngSubjectIds.push_back(rs["subject_id"].toInt32());
        // A subject whose name is NULL still gets a row, with empty text; skipping it would shift
        // the later rows against their ids.
        cboSubject->AddItem(NVL(rs["subject_name"], "").toString());
    }
    rs.close();
}

void frmMerge::cmdPreview_Click() {
    // The index is negative while nothing is selected, and has to be tested before it is used to
    // address the vector.
    const int row = cboSubject->ListIndex();
    if (row < 0) {
        MsgBox(LoadResString(1150) + "\n", vbInformation, kMessageTitle);
        return;
    }
    BeginBusy();
    frmMergeInfo info;
    info.lngSubjectId = lngSubjectId;
    info.strSubjectName = strSubjectName;
    // The "Target" fields receive the subject chosen in the list, which is the one cmdOk_Click
    // reads from; the receiving subject goes into lngSubjectId and strSubjectName.
    info.lngSubjectIdTarget = lngSubjectIds[static_cast<std::size_t>(row)];
    info.strSubjectNameTarget = cboSubject->Text();
    // The scope is passed as a number, 1 for all patents and 2 for the filtered ones, where
    // cmdOk_Click uses the texts "All" and "Filter".
    info.intOptFilter = optTotal->Value() ? 1 : 2;
    info.Show(vbModal);
}

// The selection is copied into members before the work starts, and these drive the staging, the
// merge and the job's description. Once a row is chosen, the dialog closes after success and
// failure alike, and only the outcome and the message differ.
void frmMerge::cmdOk_Click() {
    const int row = cboSubject->ListIndex();
    if (row < 0) {
        MsgBox(LoadResString(1150) + "\n", vbInformation, kMessageTitle);
        return;
    }
    ShowProgress(windowHandleOf(this));
    lngMergeSubjectId = lngSubjectIds[static_cast<std::size_t>(row)];
    strMergeSubjectName = cboSubject->Text();
    strDataKind = optTotal->Value() ? "All" : "Filter";
    ShowHourglass();

    bool done = false;
    std::string failure;
    bool duplicatesReported = false;
    try {
        EnsureDatabase();
        // Staging and merging are one unit: no other program's staging can
        // come between them, and a failure leaves everything as it was.
        WorkScope tx(intake::connection());
        // The chosen subject is only read here; its rows go through the staging table, from which
        // the merge takes them.
        if (strDataKind == "All")
            CopySubjectToTemp(lngMergeSubjectId);
        else
            CopyFilteredSubjectToTemp(lngMergeSubjectId);
        // The receiving subject comes first and the source second. With 7 open and 9 chosen, the
        // rows of 9 are merged into 7.
        const MergeOutcome merged =
            MergeTempIntoSubject("INNER", lngSubjectId, lngMergeSubjectId, "Merge", strMergeSubjectName);
        if (merged) {
            tx.commit();
            done = true;
            duplicatesReported = merged.duplicatesReported;
        } else {
            // Leaving the block without a commit undoes the staging together with whatever the
            // merge had written; only the reason is kept for the message.
            failure = merged.error;
        }
    } catch (const std::exception& e) {
        failure = ErrorReason(e);
    }
    // Sent only after the transaction has ended, so the main program finds the report of
    // duplicates already committed when it reacts.
    if (duplicatesReported) NotifyMainMessage(0);
    ShowDefaultPointer();
    CloseProgress();
    // The flag is set only after the commit has returned, so a commit that throws is also shown as
    // a failure and gives -1.
    if (!done) {
        EndBusy();
        ShowActionFailed(failure);
        gintDialogResult = -1;
    } else {
        gintDialogResult = 1;
    }
    Unload();
}

void frmMerge::cmdClose_Click() {
    gintDialogResult = -1;
    Unload();
}

}  // namespace velt::mgr::exchange
