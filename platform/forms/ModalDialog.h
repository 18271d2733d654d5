#pragma once
// Modal runs of dialogs written directly on Qt Widgets (the programs' own
// dialogs that are not forms), through the same test seam as forms.

class QDialog;

namespace velt::forms {

// Runs the dialog modally (QDialog::exec) and returns its result code: the
// value the dialog ended with (QDialog::Accepted, QDialog::Rejected or what
// it passed to done()).
// While a testing::Script is active it never blocks: the dialog is shown, the
// next action queued with Script::onDialogRun() runs with it (if any), and
// RunModal returns the dialog's result code as the action left it; a dialog
// still open afterwards is hidden, as if it had ended with that code.
// Threads: GUI thread only; a worker wraps the run in runOnGuiThread.
int RunModal(QDialog& dialog);

}  // namespace velt::forms
