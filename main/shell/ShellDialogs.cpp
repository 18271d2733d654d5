/*
 * Passes message boxes and file dialogs on to the forms runtime, converting QString to UTF-8
 * std::string and back, so that callers deal in Qt strings and see a cancelled dialog as nullopt.
 */
#include "main/shell/ShellDialogs.h"

#include "platform/forms/CommonDialog.h"
#include "platform/forms/MsgBox.h"

namespace orbinal {

int MessageBox(const QString& text, const QString& caption, int buttons) {
    // The runtime takes the buttons before the caption, the reverse of this function's order.
    return velt::forms::MsgBox(text.toStdString(), buttons, caption.toStdString());
}

std::optional<QString> AskOpenFileName(const QString& filter, const QString& title, const QString& folder) {
    velt::forms::CommonDialog dialog;
    dialog.setFilter(filter.toStdString());
    dialog.setDialogTitle(title.toStdString());
    dialog.setInitDir(folder.toStdString());
    if (!dialog.ShowOpen()) return std::nullopt;
    return QString::fromStdString(dialog.FileName());
}

std::optional<QString> AskSaveFileName(const QString& filter, const QString& defaultExt, const QString& folder) {
    velt::forms::CommonDialog dialog;
    dialog.setFilter(filter.toStdString());
    dialog.setDefaultExt(defaultExt.toStdString());
    dialog.setInitDir(folder.toStdString());
    // The name is read only after the dialog was accepted; a cancel must not pass for a choice.
    if (!dialog.ShowSave()) return std::nullopt;
    return QString::fromStdString(dialog.FileName());
}

}  // namespace orbinal
