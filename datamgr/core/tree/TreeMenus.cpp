#include "datamgr/core/tree/TreeMenus.h"

#include "datamgr/core/global/Busy.h"
#include "datamgr/core/global/MethodFrame.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/global/Notices.h"
#include "datamgr/core/global/StringTable.h"
#include "datamgr/core/global/Subjects.h"
#include "datamgr/core/tree/SubjectCommands.h"
#include "datamgr/core/tree/TreeDialogList.h"
#include "platform/forms/Constants.h"
#include "platform/forms/MsgBox.h"

#include <string>

namespace velt::mgr::tree {

namespace {

constexpr std::int16_t kCreateSubject = 7;
constexpr std::int16_t kDeleteSubject = 8;
constexpr std::int16_t kRenameSubject = 9;
constexpr std::int16_t kDatabaseVersion = 601;

constexpr const char* kCreateFailedText = "주제를 추가하지 못했습니다. 아무것도 추가되지 않았습니다.";

// The requests whose only outcome is a write to the file: the subject
// commands, the merges and the workbook import, the filter, the
// representative names (their list is rebuilt at the opening), the agency
// job and the duplicate policy. On a file that can only be read they are
// refused before anything is shown or begun. The navigator, the record
// editor and the code tables still open there for reading and refuse their
// saves.
bool onlyWrites(std::int16_t menuIndex) {
    switch (menuIndex) {
        case 3:
        case 4:
        case 6:
        case kCreateSubject:
        case kDeleteSubject:
        case kRenameSubject:
        case 33:
        case 202:
        case 301:
        case 501:
            return true;
        default:
            return false;
    }
}

void openDialog(const MenuDialog& entry, std::int32_t subjectId, TreeDialogRegistry& dialogs) {
    TreeMenuDialog* dialog = dialogs.instance(entry.form);
    if (!dialog) {
        velt::forms::MsgBox(dialogNotAvailableText(entry.form), velt::forms::vbInformation + velt::forms::vbOKOnly,
                            kMessageTitle);
        return;
    }
    if (entry.modeless) {
        dialog->show(velt::forms::vbModeless);
        return;
    }
    dialog->setSubjectId(subjectId);
    if (entry.firstTab) dialog->setTabIndex(1);
    dialog->show(velt::forms::vbModal);
}

}  // namespace

std::string dialogNotAvailableText(const std::string& formName) {
    return "이 버전의 데이터 관리자에는 아직 이 기능이 없습니다. (" + formName + ")";
}

std::int16_t VeltTreeMgrMenus(std::int32_t& subjectId, std::int16_t menuIndex, TreeMenuTexts& texts,
                              TreeDialogRegistry& dialogs) {
    gintDialogResult = -1;
    gstrDialogRefusal.clear();
    if (menuIndex != kDatabaseVersion) {
        // A file that could not be opened is not one of an older layout:
        // opening it again tells why it cannot be.
        if (!EnsureOpenDatabase()) {
            EndBusy();
            return -1;
        }
        if (gblnCurrentDb == 0) {
            ShowOldVersionMessage();
            EndBusy();
            return -1;
        }
    }
    // The dialog or command and everything it calls keep this connection.
    const SharedConnectionUse use;
    if (onlyWrites(menuIndex) && SharedDatabaseIsReadOnly()) {
        EndBusy();
        ShowReadOnlyDatabase();
        if (menuIndex == kCreateSubject) subjectId = -1;
        texts.appMsg = ReadOnlyDatabaseText();
        return -1;
    }
    BeginBusy();
    if (const MenuDialog* entry = menuDialogOf(menuIndex)) {
        openDialog(*entry, subjectId, dialogs);
    } else if (menuIndex == kCreateSubject) {
        bool duplicate = false;
        std::string failure;
        subjectId = CreateSubject(subjectId, texts.msg1, texts.msg2, texts.retMsg1, duplicate, &failure);
        if (duplicate) ShowDuplicateSubject();
        // The write lock has gone with the rollback.
        if (!failure.empty())
            velt::forms::MsgBox(std::string(kCreateFailedText) + "\n" + failure, velt::forms::vbCritical,
                                kMessageTitle);
    } else if (menuIndex == kDeleteSubject) {
        DeleteSubject(subjectId);
    } else if (menuIndex == kRenameSubject) {
        RenameSubject(subjectId, texts.msg1);
    } else if (menuIndex == kDatabaseVersion) {
        GetDatabaseVersion(texts.msg1, texts.retMsg1);
    }
    EndBusy();
    // A caller that reads the message learns what a dialog refused (the
    // workbook it could not read) rather than "succeed" beside the -1.
    texts.appMsg = gstrDialogRefusal.empty() ? std::string("succeed") : gstrDialogRefusal;
    gstrDialogRefusal.clear();
    return gintDialogResult;
}

}  // namespace velt::mgr::tree
