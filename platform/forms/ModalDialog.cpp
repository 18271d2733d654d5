#include "platform/forms/ModalDialog.h"

#include "platform/forms/FormsError.h"
#include "platform/forms/FormsRuntime.h"
#include "platform/forms/Testing.h"

#include <QDialog>

namespace velt::forms {

int RunModal(QDialog& dialog) {
    if (!onGuiThread())
        throw FormsError(kErrInvalidCall, "a dialog is run on the GUI thread only (see runOnGuiThread)");
    if (testing::scriptActive()) {
        dialog.setResult(QDialog::Rejected);
        dialog.show();
        testing::detail::scriptedDialogRun(dialog);
        if (dialog.isVisible()) dialog.hide();
        return dialog.result();
    }
    return dialog.exec();
}

}  // namespace velt::forms
