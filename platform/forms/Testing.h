#pragma once
// The seam through which tests drive forms without a person at the screen.
//
// While a Script object lives, the runtime takes its answers from it:
//  - MsgBox answers from the queue given with answer(); with the queue empty
//    it answers the box's default button (what Enter would press). Every box
//    is recorded (prompt, flags, title as shown, answer) when it opens. An
//    action set with whileBoxOpen() runs while each box is "open", as the
//    user's time in front of a real modal box (which runs its own event
//    loop): it may process events, to show what the program does meanwhile.
//  - CommonDialog.ShowOpen/ShowSave take the next chooseFile() or
//    cancelFileDialog(); with none queued they report a cancel. Each dialog
//    is recorded.
//  - Form::Show(vbModal) never blocks: it loads and shows the form, runs the
//    next action queued with onModalShow() (if any) and returns. Without an
//    action the form stays loaded, and the test drives its handlers (plain
//    member functions such as cmdOk_Click()) and reads its members.
//  - RunModal(dialog) never blocks either: it shows the dialog, runs the next
//    action queued with onDialogRun() (if any) and returns the dialog's
//    result code.
//  - Errors that escape handlers run by simulated user actions are kept.
// One Script at a time per process; it may be used from any thread.

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QDialog;

namespace velt::forms {
class Form;
}

namespace velt::forms::testing {

struct ShownMessage {
    std::string prompt;
    int buttons = 0;    // the flags passed: button set + icon + default button
    std::string title;  // the title shown (the default title filled in)
    int answer = 0;
    bool scripted = false;  // false: answered with the default button
    int buttonSet() const { return buttons & 0x0F; }
    int icon() const { return buttons & 0x70; }
    int defaultButton() const { return buttons & 0x300; }
};

struct ShownFileDialog {
    bool save = false;
    std::string filter;  // as set on the control ("Text (*.txt)|*.txt")
    std::string dialogTitle;
    std::string initDir;
    std::string fileNameBefore;
    std::optional<std::string> chosen;  // empty when cancelled
    int filterIndex = 1;                // the filter shown, from 1
    int chosenFilterIndex = 0;          // the filter the script chose (0: the one shown)
};

class Script {
public:
    Script();
    ~Script();
    Script(const Script&) = delete;
    Script& operator=(const Script&) = delete;

    // Message boxes: the next box answers with this value.
    Script& answer(int msgBoxAnswer);
    Script& answers(std::initializer_list<int> msgBoxAnswers);
    std::vector<ShownMessage> messages() const;
    std::size_t pendingAnswers() const;

    // Runs for every box after it is recorded and before it answers; an
    // empty function stops it.
    Script& whileBoxOpen(std::function<void(const ShownMessage&)> action);

    // File dialogs: the next dialog returns this path (chosen under the
    // filter of that number, from 1; 0: the filter shown), or is cancelled.
    Script& chooseFile(const std::string& path, int filterIndex = 0);
    Script& cancelFileDialog();
    std::vector<ShownFileDialog> fileDialogs() const;

    // Modal forms: the next Show(vbModal) runs this action before it returns.
    Script& onModalShow(std::function<void(Form&)> action);
    // Captions of the forms shown modally, in order.
    std::vector<std::string> modalShows() const;

    // Dialogs run with RunModal: the next run calls this action with the
    // dialog (which may press its buttons or call its handlers).
    Script& onDialogRun(std::function<void(QDialog&)> action);
    // Window titles of the dialogs run, in order.
    std::vector<std::string> dialogRuns() const;

    // Errors that escaped handlers of user actions.
    std::vector<std::string> handlerErrors() const;

    // Scripting mistakes: an answer that the box did not offer.
    std::vector<std::string> problems() const;

    // Forget what was recorded (the queues stay).
    void clearRecords();

    struct State;  // shared with the runtime's hooks

private:
    std::shared_ptr<State> m_state;
};

// True while a Script lives.
bool scriptActive();

namespace detail {
// Used by the runtime. Each returns nothing when no Script is active.
std::optional<int> scriptedMessageBox(const std::string& prompt, int buttons, const std::string& title);
// True when a script handled the dialog: request.chosen holds the chosen
// file or nothing (a cancel), request.chosenFilterIndex the filter chosen.
bool scriptedFileDialog(ShownFileDialog& request);
// True when a script handled the modal show (the caller must not block).
bool scriptedModalShow(Form& form, const std::string& caption);
// True when a script handled the dialog's run (the caller must not block).
bool scriptedDialogRun(QDialog& dialog);
bool recordHandlerError(const std::string& what);
// The answer the box's default button gives.
int defaultAnswer(int buttons);
}  // namespace detail

}  // namespace velt::forms::testing
