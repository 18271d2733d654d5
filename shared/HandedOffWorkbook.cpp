/*
 * Lets the user keep a temporary workbook that could not be opened: a question comes first, then a
 * save dialog, then a copy, and the temporary file is removed last. The outcome travels back as a
 * Kept value, and the asking function shows a failure.
 */
#include "shared/HandedOffWorkbook.h"

#include "platform/base/FileWriting.h"
#include "platform/forms/CommonDialog.h"
#include "platform/forms/Constants.h"
#include "platform/forms/MsgBox.h"
#include "platform/win/FileFolders.h"

#include <cstdio>
#include <filesystem>

namespace velt::workbook {

Kept saveHandedOffWorkbookAs(const std::string& path, std::string* reason) {
    velt::forms::CommonDialog dialog;
    dialog.setFilter("Excel 파일(*.xlsx)|*.xlsx");
    dialog.setDefaultExt("xlsx");
    dialog.setInitDir(velt::win::startFolderFor(velt::win::kWorkbookFiles));
    dialog.setFlags(velt::forms::cdlOFNOverwritePrompt);
    if (!dialog.ShowSave()) return Kept::Cancelled;
    // Remembered before the copy, so the chosen folder counts even when the copy then fails.
    velt::win::rememberFolderOf(velt::win::kWorkbookFiles, dialog.FileName());
    const velt::FileFailure failure =
        velt::copyFileWhole(std::filesystem::path(path), std::filesystem::path(dialog.FileName()));
    if (failure) {
        if (reason) *reason = failure.reason();
        return Kept::Failed;
    }
    // Reached only after a successful copy; a failed removal is ignored, since the user's file
    // already exists.
    std::remove(path.c_str());
    return Kept::Saved;
}

void offerToKeepHandedOffWorkbook(const std::string& path) {
    // The main window's title: the box comes over it after the main
    // program's Excel로 저장 and the data manager's Excel 보내기 alike.
    const std::string title = "VELT 2";
    if (velt::forms::MsgBox("Excel 파일을 열 수 없습니다.\n" + path + "\n\n이 파일을 다른 이름으로 저장하시겠습니까?",
                            velt::forms::vbYesNo + velt::forms::vbExclamation, title) != velt::forms::vbYes)
        return;
    std::string reason;
    // Only a failure gets a second box; cancelling the dialog ends quietly.
    if (saveHandedOffWorkbookAs(path, &reason) == Kept::Failed)
        velt::forms::MsgBox("Excel 파일을 저장할 수 없습니다.\n" + reason, velt::forms::vbCritical + velt::forms::vbOKOnly,
                            title);
}

}  // namespace velt::workbook
