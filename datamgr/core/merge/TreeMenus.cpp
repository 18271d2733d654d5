/*
 * Carries out a tree-menu command given by its index: the index either opens a form found through
 * the dialog registry or runs a subject or database command directly. The dialog table is searched
 * first, then the command numbers are compared. The outcome travels through the global
 * gintDialogResult, which is reset on entry and returned at the end, while the reference
 * parameters bring texts and the subject id in and carry some results back.
 */
#include "datamgr/core/merge/TreeMenus.h"

#include "datamgr/core/com/VeltTreeMgr.h"
#include "datamgr/core/db/Database.h"
#include "datamgr/core/global/Busy.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/global/StringTable.h"
#include "datamgr/core/global/Subjects.h"
#include "datamgr/core/merge/SubjectCommands.h"
#include "platform/forms/Constants.h"
#include "platform/forms/MsgBox.h"

#include <array>
#include <string>

namespace velt::mgr::merge {

namespace {

// The dialog indexes: the form, whether it takes the tab page, and how it is
// shown. Every form but the test dialog takes the subject and runs modally.
struct MenuDialog {
    std::int16_t index;
    const char* form;
    bool firstTab;
    bool modeless;
};

// The size must match the number of rows: with 13 kept and a row removed, the last entry would be
// index 0 with a null form, and dialogOf(0) would find it.
constexpr std::array<MenuDialog, 13> kMenuDialogs = {{
    {1, kFrmNavigator, false, false},
    {3, kFrmMerge, false, false},
    {4, kFrmFiltering, false, false},
    {5, kFrmCodeMgmt, true, false},
    {6, kFrmRep, true, false},
    {10, kFrmTreeInfo, false, false},
    {30, kFrmEdit, false, false},
    {33, kFrmMergeMDBFile, false, false},
    {100, kFrmTest, false, true},
    {201, kFrmExcelExport, false, false},
    {202, kFrmExcelImport, false, false},
    {301, kFrmZUNO, false, false},
    {501, kFrmOptions, false, false},
}};

// These numbers must stay out of kMenuDialogs, since a table row with the same index would be
// taken before the command.
constexpr std::int16_t kCreateSubject = 7;
constexpr std::int16_t kDeleteSubject = 8;
constexpr std::int16_t kRenameSubject = 9;
constexpr std::int16_t kDatabaseVersion = 601;

const MenuDialog* dialogOf(std::int16_t index) {
    for (const MenuDialog& d : kMenuDialogs) {
        if (d.index == index) return &d;
    }
    return nullptr;
}

void openDialog(const MenuDialog& entry, std::int32_t subjectId, TreeDialogRegistry& dialogs) {
    TreeMenuDialog* dialog = dialogs.instance(entry.form);
    if (!dialog) {
        velt::forms::MsgBox(dialogNotAvailableText(entry.form), velt::forms::vbInformation + velt::forms::vbOKOnly,
                            kMessageTitle);
        return;
    }
    // Index 100 takes this way and gets neither a subject nor a tab page.
    if (entry.modeless) {
        dialog->show(velt::forms::vbModeless);
        return;
    }
    // Subject and tab are set before show because a modal show returns only when the form is done.
    // Index 5, for example, gets the subject, then tab 1, then opens modally.
    dialog->setSubjectId(subjectId);
    if (entry.firstTab) dialog->setTabIndex(1);
    dialog->show(velt::forms::vbModal);
}

}  // namespace

std::string dialogNotAvailableText(const std::string& formName) {
    return "이 버전의 데이터 관리자에는 아직 이 기능이 없습니다. (" + formName + ")";
}

std::int16_t VeltTreeMgrMenus(velt::com::BStr& lpszAppMsg, std::int32_t& pnSubjectId, std::int16_t& pnMenuIndex,
                              velt::com::BStr& lpszMsg1, velt::com::BStr& lpszMsg2, velt::com::BStr& lpszRetMsg1,
                              TreeDialogRegistry& dialogs) {
    // Cleared first so that a result left by an earlier command is not returned for this one.
    gintDialogResult = -1;
    // The version query (601) skips opening and checking the current database, so it also runs
    // when that check would turn other commands away.
    if (pnMenuIndex != kDatabaseVersion) {
        EnsureDatabase();
        if (gblnCurrentDb == 0) {
            ShowOldVersionMessage();
            EndBusy();
            return -1;
        }
    }
    BeginBusy();
    if (const MenuDialog* entry = dialogOf(pnMenuIndex)) {
        openDialog(*entry, pnSubjectId, dialogs);
    } else if (pnMenuIndex == kCreateSubject) {
        // The id is both input and output: the value CreateSubject returns replaces the one passed
        // in.
        pnSubjectId = CreateSubject(pnSubjectId, lpszMsg1.toUtf8(), lpszMsg2.toUtf8(), lpszRetMsg1.toUtf8());
    } else if (pnMenuIndex == kDeleteSubject) {
        DeleteSubject(pnSubjectId);
    } else if (pnMenuIndex == kRenameSubject) {
        RenameSubject(pnSubjectId, lpszMsg1.toUtf8());
    } else if (pnMenuIndex == kDatabaseVersion) {
        // The version text starts as the caller's own, and whatever it holds after the call is
        // written back.
        std::string version = lpszRetMsg1.toUtf8();
        GetDatabaseVersion(lpszMsg1.toUtf8(), version);
        lpszRetMsg1.assignUtf8(version);
    }
    EndBusy();
    lpszAppMsg.assignUtf8("succeed");
    return gintDialogResult;
}

}  // namespace velt::mgr::merge
