#include "platform/forms/ModalDialog.h"

#include "platform/forms/FormsError.h"
#include "platform/forms/FormsRuntime.h"
#include "platform/forms/MsgBox.h"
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
    // The program's end has begun: nobody answers, and a modal run would
    // hold the end for good.
    if (boxesRefusedFromNow()) {
        dialog.setResult(QDialog::Rejected);
        return QDialog::Rejected;
    }
    return dialog.exec();
}

}  // namespace velt::forms
