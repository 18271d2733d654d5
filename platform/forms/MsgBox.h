#pragma once
#include "platform/forms/Constants.h"

#include <string>
#include <vector>

namespace velt::forms {

// Shows a message box and returns the answer (vbOK .. vbNo).
//  buttons: a button set (vbOKOnly, vbOKCancel, vbAbortRetryIgnore,
//           vbYesNoCancel, vbYesNo, vbRetryCancel) + an icon (vbCritical,
//           vbQuestion, vbExclamation, vbInformation) + a default button
//           (vbDefaultButton1..3).
//  title:   empty for the default title, App.Title().
// The box is modal to the application and shows the buttons with their
// Korean captions. Line breaks may be CR LF, CR or LF.
// Threads: callable from any thread; from another thread the box is shown on
// the GUI thread and the caller waits for the answer (see runOnGuiThread for
// the one rule that keeps this from dead-locking).
// While a testing::Script is active the answer comes from the script and no
// box is shown. Without a QApplication and without a script it throws
// FormsError (number 0) naming the prompt, so that a process without a user
// interface fails loudly instead of hanging or crashing.
int MsgBox(const std::string& prompt, int buttons = vbOKOnly, const std::string& title = {});

// The answers of the box's buttons, in the order shown (vbYesNo: vbYes, vbNo).
std::vector<int> msgBoxButtons(int buttons);

}  // namespace velt::forms
