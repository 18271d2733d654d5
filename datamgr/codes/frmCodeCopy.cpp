/*
 * Lets the user pick another top-level subject, tick some of its codes and copy them into the root
 * of the current subject. Loading the form finds that root and fills the subject box; choosing a
 * subject reads its rows for the tab set in intTabIndex; OK passes the ticked rows to replaceCode
 * in one transaction. The visible lists are paired by position with subjectIds and rows, so each
 * pair must be cleared and filled together. The opener sets the subject, the tab and the editor
 * before the form loads.
 */
#include "datamgr/codes/frmCodeCopy.h"

#include "datamgr/codes/DialogLook.h"
#include "datamgr/codes/frmCodeMgmt.h"
#include "datamgr/core/db/WorkScope.h"
#include "datamgr/core/global/Global.h"
#include "platform/base/CompilerFalseAlarms.h"
#include "platform/forms/MsgBox.h"

namespace velt::mgr::codes {

namespace {

using velt::forms::runUserHandler;

// Connects a signal to a handler run through runUserHandler. The handler is captured by value
// because the connection outlives this call, and the context object ends the connection when it is
// destroyed.
template <class Sender, class Signal, class Handler>
void on(Sender* sender, Signal signal, QObject* context, Handler handler) {
    QObject::connect(sender, signal, context, [handler] { runUserHandler(handler); });
}

void showInformation(int id) {
    velt::forms::MsgBox(LoadResString(id) + "\n", velt::forms::vbInformation + velt::forms::vbOKOnly, kMessageTitle);
}

// A name as the list shows it: a missing one as one blank.
std::string shown(const velt::db::Variant& value) {
    return value.isNull() ? std::string(" ") : value.toString();
}

}  // namespace

frmCodeCopy::frmCodeCopy() {
    using namespace velt::forms;
    setSubjectDialogLook(*this, 6870, 7650);

    TabStrip1 = new TabStrip(this);
    TabStrip1->Move(120, 240, 6615, 6855);
    fraTech = new Frame(this);
    fraTech->Move(240, 720, 6375, 6240);
    // Controls created on fraTech are positioned from the frame's corner, not the form's.
    Label4 = new Label(fraTech);
    Label4->Move(675, 375, 855, 255);
    // A drop-down list accepts no typed text, so a choice always corresponds to a position in
    // subjectIds.
    cboSubject = new ComboBox(fraTech, vbComboDropdownList);
    cboSubject->Move(1560, 315, 2775, 300);
    lblCodeCopy = new Label(fraTech);
    lblCodeCopy->Move(120, 840, 6015, 255);
    lstCodeCopy = new ListBox(fraTech, vbListBoxCheckbox);
    lstCodeCopy->Move(120, 1080, 6135, 4680);
    chkCodeCopy = new CheckBox(fraTech);
    chkCodeCopy->Move(5400, 5790, 735, 375);
    cmdHelp = new CommandButton(this);
    cmdHelp->Move(2880, 7200, 1200, 375);
    cmdOk = new CommandButton(this);
    cmdOk->Move(4200, 7200, 1200, 375);
    cmdClose = new CommandButton(this);
    cmdClose->Move(5520, 7200, 1200, 375);

    on(cboSubject, &ComboBox::Click, this, [this] { cboSubject_Click(); });
    on(chkCodeCopy, &CheckBox::Click, this, [this] { chkCodeCopy_Click(); });
    on(cmdOk, &CommandButton::Click, this, [this] { cmdOk_Click(); });
    on(cmdClose, &CommandButton::Click, this, [this] { cmdClose_Click(); });
}

void frmCodeCopy::Form_Load() {
    try {
        EnsureDatabase();
        // Must come before FillSourceSubjects, which uses the root to leave the target out of the
        // sources.
        lngRootId = GetRootId(lngSubjectId);
        setCaption(subjectDialogCaption(strSubjectName));
        centreOnScreen(*this);
        TabStrip1->Tabs(1).setCaption(LoadResString(1184));
        Label4->setCaption(LoadResString(1050));
        chkCodeCopy->setCaption(LoadResString(1147));
        cmdOk->setCaption(LoadResString(1250));
        cmdClose->setCaption(LoadResString(1251));
        cmdHelp->setCaption(LoadResString(1252));
        cmdHelp->setVisible(false);
        FillSourceSubjects();
    } catch (const std::exception&) {
        // A failed load shows no message: the busy state is ended, the shared recordset is
        // released for other readers, and the form keeps whatever was set up to that point.
        EndBusy();
        closeSharedRsIfOpen();
    }
}

void frmCodeCopy::FillSourceSubjects() {
    EnsureDatabase();
    velt::db::Recordset& rs = sharedRs();
    const std::string sql =
        "SELECT subject_id as root_id, subject_name FROM ArcSubjectTree "
        "WHERE parent = 1 AND subject_id <> ? ORDER BY subject_name";
    // Leaves out the target's own root, so a subject cannot be copied onto itself.
    sharedConn().openRecordset(rs, sql, {lngRootId});
    // Cleared only after the query has opened, so a failure to open leaves the earlier list and
    // its ids matching.
    subjectIds.clear();
    cboSubject->Clear();
    for (; !rs.eof(); rs.moveNext()) {
        subjectIds.push_back(rs.field(0).toInt32());
        // A subject without a name still gets an entry, an empty one, so that the positions keep
        // matching subjectIds.
        cboSubject->AddItem(NVL(rs.field(1), velt::db::Variant("")).toString());
    }
    rs.close();
    switch (intTabIndex) {
        case kTabTech:
            lblCodeCopy->setCaption(LoadResString(1103));
            break;
        case kTabValue:
            lblCodeCopy->setCaption(LoadResString(1104));
            break;
        case kTabImportance:
            lblCodeCopy->setCaption(LoadResString(1105));
            break;
        case kTabTerm:
            lblCodeCopy->setCaption(LoadResString(1225));
            break;
        default:
            break;
    }
}

VELT_GCC12_STRING_FALSE_ALARMS_BEGIN
void frmCodeCopy::cboSubject_Click() {
    // Both lists are emptied before anything can return or fail; otherwise rows of the previous
    // subject could still be ticked and copied.
    lstCodeCopy->Clear();
    rows.clear();
    const int index = cboSubject->ListIndex();
    // ListIndex is negative while nothing is chosen.
    if (index < 0 || index >= static_cast<int>(subjectIds.size())) return;
    sourceRootId = subjectIds[static_cast<std::size_t>(index)];

    const char* sql = nullptr;
    // Each query gives the code first and the names after it: four for CodeTech, one for the
    // others. replaceCode checks for just these counts.
    switch (intTabIndex) {
        case kTabTech:
            sql =
                "SELECT code, class1_name, class2_name, class3_name, class4_name FROM CodeTech "
                "WHERE root_id = ? ORDER BY code";
            break;
        case kTabValue:
            sql = "SELECT code, code_name FROM CodeValue WHERE root_id = ? ORDER BY code";
            break;
        case kTabImportance:
            sql = "SELECT code, code_name FROM CodeImportance WHERE root_id = ? ORDER BY code";
            break;
        case kTabTerm:
            sql = "SELECT code, alias FROM CodeT WHERE root_id = ? ORDER BY code";
            break;
        default:
            return;
    }
    try {
        EnsureDatabase();
        velt::db::Recordset& rs = sharedRs();
        sharedConn().openRecordset(rs, sql, {sourceRootId});
        // Holds back repainting while the rows are added; both the normal path and the catch block
        // must switch it on again.
        lstCodeCopy->setUpdatesEnabled(false);
        for (; !rs.eof(); rs.moveNext()) {
            CopiedRow row;
            row.code = rs.field(0);
            // Null names stay Null in the row, so the copy stores them as missing; only the text
            // shown replaces them by a blank.
            for (int c = 1; c < rs.fieldCount(); ++c) row.names.push_back(rs.field(c));
            // For code "A01" with the names "x", "y", Null and "z" the item reads "A01(x-y- -z)".
            std::string item = shown(row.code) + "(";
            for (std::size_t c = 0; c < row.names.size(); ++c) item += (c > 0 ? "-" : "") + shown(row.names[c]);
            lstCodeCopy->AddItem(item + ")");
            // Added after the list item, so an error between the two leaves rows shorter than the
            // list; cmdOk_Click therefore bounds its loop by both sizes.
            rows.push_back(std::move(row));
        }
        lstCodeCopy->setUpdatesEnabled(true);
        rs.close();
    } catch (const std::exception&) {
        lstCodeCopy->setUpdatesEnabled(true);
        EndBusy();
        closeSharedRsIfOpen();
    }
}
VELT_GCC12_FALSE_ALARMS_END

void frmCodeCopy::chkCodeCopy_Click() {
    const bool tick = chkCodeCopy->Value() == velt::forms::vbChecked;
    for (int i = 0; i < lstCodeCopy->ListCount(); ++i) lstCodeCopy->setSelected(i, tick);
}

void frmCodeCopy::cmdOk_Click() {
    if (cboSubject->ListIndex() < 0) {
        showInformation(1315);
        return;
    }
    // Holds pointers into rows, valid only while that vector is left unchanged, as it is until the
    // copy has finished.
    std::vector<const CopiedRow*> ticked;
    for (int i = 0; i < lstCodeCopy->ListCount() && i < static_cast<int>(rows.size()); ++i)
        if (lstCodeCopy->Selected(i)) ticked.push_back(&rows[static_cast<std::size_t>(i)]);
    if (ticked.empty()) {
        showInformation(1106);
        return;
    }
    try {
        EnsureDatabase();
        // An error in any row leaves this block before commit, so no part of the copy is kept. The
        // scope is also destroyed before the catch block runs, so the work is no longer open while
        // the message is shown.
        WorkScope scope(sharedConn().conn());
        for (const CopiedRow* row : ticked) replaceCode(intTabIndex, lngRootId, *row);
        scope.commit();
    } catch (const std::exception& e) {
        ShowActionFailed(e.what());
        return;
    }
    // Set only after the commit; a failed copy keeps the earlier count.
    copiedCount = static_cast<int>(ticked.size());
    std::string message = LoadResString(1107);
    // Puts the number in place of the first "%s", so three ticked rows give "3" there; a text
    // without the mark is shown as it is.
    if (const std::size_t at = message.find("%s"); at != std::string::npos)
        message.replace(at, 2, std::to_string(copiedCount));
    velt::forms::MsgBox(message, velt::forms::vbOKOnly);
    // The editor is reloaded after the commit, so it reads the copied rows. The pointer is not
    // owned, and null means there is nothing to reload.
    if (editor) editor->ReloadCodeMgmt();
    Unload();
}

void frmCodeCopy::cmdClose_Click() {
    Unload();
}

}  // namespace velt::mgr::codes
