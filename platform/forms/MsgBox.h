#pragma once
#include "platform/forms/Constants.h"

#include <functional>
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

// Boxes nobody may wait for. Once a program's end has begun
// (refuseBoxesFromNow) a box would hold the end for good; on a worker whose
// queue no box may hold (RefuseBoxesOnThisThread) it would hold every job
// after it. There MsgBox shows nothing: it hands the box to the refused-box
// handler (when one is set) and gives the answer that asks for nothing more
// (refusedBoxAnswer); RunModal shows nothing once the end has begun and gives
// QDialog::Rejected. A refused box never reaches a test's script either:
// the script sees only what the user would be shown (the box the handler
// shows later); a script's dialog runs still come first.
void refuseBoxesFromNow();
// The end has begun (refuseBoxesFromNow was called).
bool boxesRefusedFromNow();
// Boxes are refused for the calling thread (either of the two).
bool boxesRefusedHere();
// Cancel where the box has one, else No, Abort, or its lone OK.
int refusedBoxAnswer(int buttons);
// What becomes of a refused box's text (the program tells it later, or keeps
// it for its next start). Any thread calls it; set it before the threads start.
using RefusedBoxHandler = std::function<void(const std::string& prompt, int buttons, const std::string& title)>;
void setRefusedBoxHandler(RefusedBoxHandler handler);

// While it lives, boxes of the calling thread are refused.
class RefuseBoxesOnThisThread {
public:
    RefuseBoxesOnThisThread();
    ~RefuseBoxesOnThisThread();
    RefuseBoxesOnThisThread(const RefuseBoxesOnThisThread&) = delete;
    RefuseBoxesOnThisThread& operator=(const RefuseBoxesOnThisThread&) = delete;

private:
    bool m_before;
};

}  // namespace velt::forms
