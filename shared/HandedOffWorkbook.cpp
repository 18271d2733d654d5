#include "shared/HandedOffWorkbook.h"

#include "platform/base/FileWriting.h"
#include "platform/forms/CommonDialog.h"
#include "platform/forms/Constants.h"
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
    velt::win::rememberFolderOf(velt::win::kWorkbookFiles, dialog.FileName());
    const velt::FileFailure failure =
        velt::copyFileWhole(std::filesystem::path(path), std::filesystem::path(dialog.FileName()));
    if (failure) {
        if (reason) *reason = failure.reason();
        return Kept::Failed;
    }
    std::remove(path.c_str());
    return Kept::Saved;
}

}  // namespace velt::workbook
