/*
 * Answers message boxes, file dialogs, modal forms and dialog runs from queues that a test fills,
 * and records what was shown. Script methods and the hooks in detail work on one State, which the
 * hooks reach through g_active, set while a Script lives. A hook first copies that pointer and
 * reports that it did nothing if it is null, then locks the State's own mutex. Test actions run
 * with that mutex released, since they may call back into the Script or open further boxes.
 */
#include "platform/forms/Testing.h"

#include "platform/forms/Constants.h"
#include "platform/forms/MsgBox.h"

#include <QDialog>

#include <algorithm>
#include <deque>
#include <mutex>
#include <stdexcept>

namespace velt::forms::testing {

// Guarded as a whole by mutex. The deques are consumed from the front, one entry per event; the
// vectors collect records until clearRecords().
struct Script::State {
    mutable std::mutex mutex;
    std::deque<int> answers;
    std::deque<std::pair<std::optional<std::string>, int>> files;  // the choice, its filter
    std::deque<std::function<void(Form&)>> modalActions;
    // Not a queue: stays set for later boxes until it is replaced.
    std::function<void(const ShownMessage&)> whileBoxOpen;
    std::deque<std::function<void(QDialog&)>> dialogActions;
    std::vector<ShownMessage> messages;
    std::vector<ShownFileDialog> fileDialogs;
    std::vector<std::string> modalShows;
    std::vector<std::string> dialogRuns;
    std::vector<std::string> handlerErrors;
    std::vector<std::string> problems;
};

namespace {
std::mutex g_activeMutex;
std::shared_ptr<Script::State> g_active;

// The returned copy keeps the State alive for a hook still running when its Script is destroyed.
std::shared_ptr<Script::State> active() {
    std::lock_guard lock(g_activeMutex);
    return g_active;
}
}  // namespace

Script::Script() : m_state(std::make_shared<State>()) {
    std::lock_guard lock(g_activeMutex);
    // A throw here skips the destructor, so the Script already running stays active.
    if (g_active) throw std::logic_error("a testing::Script is already active");
    g_active = m_state;
}

Script::~Script() {
    std::lock_guard lock(g_activeMutex);
    if (g_active == m_state) g_active.reset();
}

Script& Script::answer(int msgBoxAnswer) {
    std::lock_guard lock(m_state->mutex);
    m_state->answers.push_back(msgBoxAnswer);
    return *this;
}

Script& Script::answers(std::initializer_list<int> msgBoxAnswers) {
    std::lock_guard lock(m_state->mutex);
    m_state->answers.insert(m_state->answers.end(), msgBoxAnswers.begin(), msgBoxAnswers.end());
    return *this;
}

std::vector<ShownMessage> Script::messages() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->messages;
}

std::size_t Script::pendingAnswers() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->answers.size();
}

Script& Script::whileBoxOpen(std::function<void(const ShownMessage&)> action) {
    std::lock_guard lock(m_state->mutex);
    m_state->whileBoxOpen = std::move(action);
    return *this;
}

Script& Script::chooseFile(const std::string& path, int filterIndex) {
    std::lock_guard lock(m_state->mutex);
    m_state->files.emplace_back(path, filterIndex);
    return *this;
}

Script& Script::cancelFileDialog() {
    std::lock_guard lock(m_state->mutex);
    m_state->files.emplace_back(std::nullopt, 0);
    return *this;
}

std::vector<ShownFileDialog> Script::fileDialogs() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->fileDialogs;
}

Script& Script::onModalShow(std::function<void(Form&)> action) {
    std::lock_guard lock(m_state->mutex);
    m_state->modalActions.push_back(std::move(action));
    return *this;
}

std::vector<std::string> Script::modalShows() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->modalShows;
}

Script& Script::onDialogRun(std::function<void(QDialog&)> action) {
    std::lock_guard lock(m_state->mutex);
    m_state->dialogActions.push_back(std::move(action));
    return *this;
}

std::vector<std::string> Script::dialogRuns() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->dialogRuns;
}

std::vector<std::string> Script::handlerErrors() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->handlerErrors;
}

std::vector<std::string> Script::problems() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->problems;
}

// Called from a whileBoxOpen action, this also drops the record of the box still open, which
// scriptedMessageBox allows for.
void Script::clearRecords() {
    std::lock_guard lock(m_state->mutex);
    m_state->messages.clear();
    m_state->fileDialogs.clear();
    m_state->modalShows.clear();
    m_state->dialogRuns.clear();
    m_state->handlerErrors.clear();
    m_state->problems.clear();
}

bool scriptActive() {
    return active() != nullptr;
}

namespace detail {

int defaultAnswer(int buttons) {
    const std::vector<int> offered = msgBoxButtons(buttons);
    // Bits 8 and 9 give the default button counted from 0: flags 0x104 yield 0x100 >> 8 = 1, the
    // second button offered. An index past the end falls back to the first, so the list must not
    // be empty.
    const std::size_t index = static_cast<std::size_t>((buttons & 0x300) >> 8);
    return index < offered.size() ? offered[index] : offered.front();
}

std::optional<int> scriptedMessageBox(const std::string& prompt, int buttons, const std::string& title) {
    auto state = active();
    if (!state) return std::nullopt;
    ShownMessage shown{prompt, buttons, title, 0, false};
    std::function<void(const ShownMessage&)> whileOpen;
    std::size_t index = 0;
    {
        std::lock_guard lock(state->mutex);
        // Remembers the record's place, because boxes opened by the action append theirs behind
        // it.
        index = state->messages.size();
        state->messages.push_back(shown);
        whileOpen = state->whileBoxOpen;
    }
    // Outside the lock: the action may open further boxes.
    if (whileOpen) whileOpen(shown);
    // The answer is taken only after the action ran, so boxes opened by it are served first: with
    // 6 and 7 queued, one inner box takes 6 and this one 7.
    std::lock_guard lock(state->mutex);
    if (!state->answers.empty()) {
        shown.answer = state->answers.front();
        shown.scripted = true;
        state->answers.pop_front();
        const std::vector<int> offered = msgBoxButtons(buttons);
        // An answer the box lacks is still returned; it is just noted as a problem.
        if (std::find(offered.begin(), offered.end(), shown.answer) == offered.end())
            state->problems.push_back("answer " + std::to_string(shown.answer) +
                                      " given to a box that does not offer it: " + prompt);
    } else {
        shown.answer = defaultAnswer(buttons);
    }
    // The bounds check covers an action that called clearRecords(): index 0 of an emptied list
    // must not be written.
    if (index < state->messages.size()) state->messages[index] = shown;
    return shown.answer;
}

bool scriptedFileDialog(ShownFileDialog& request) {
    auto state = active();
    if (!state) return false;
    std::lock_guard lock(state->mutex);
    // With nothing queued, chosen stays as the caller passed it; a fresh request has it empty,
    // which means cancelled.
    if (!state->files.empty()) {
        request.chosen = state->files.front().first;
        request.chosenFilterIndex = state->files.front().second;
        state->files.pop_front();
    }
    state->fileDialogs.push_back(request);
    return true;
}

bool scriptedModalShow(Form& form, const std::string& caption) {
    auto state = active();
    if (!state) return false;
    std::function<void(Form&)> action;
    {
        std::lock_guard lock(state->mutex);
        state->modalShows.push_back(caption);
        // Removed from the queue before it runs, so a modal form shown by the action gets the next
        // one.
        if (!state->modalActions.empty()) {
            action = std::move(state->modalActions.front());
            state->modalActions.pop_front();
        }
    }
    if (action) action(form);
    return true;
}

bool scriptedDialogRun(QDialog& dialog) {
    auto state = active();
    if (!state) return false;
    std::function<void(QDialog&)> action;
    {
        std::lock_guard lock(state->mutex);
        // Taken before the action runs, so a title the action sets does not appear here.
        state->dialogRuns.push_back(dialog.windowTitle().toStdString());
        if (!state->dialogActions.empty()) {
            action = std::move(state->dialogActions.front());
            state->dialogActions.pop_front();
        }
    }
    // Runs unlocked: std::mutex is not recursive, and an action that queues or reads through the
    // Script would deadlock.
    if (action) action(dialog);
    return true;
}

bool recordHandlerError(const std::string& what) {
    auto state = active();
    if (!state) return false;
    std::lock_guard lock(state->mutex);
    state->handlerErrors.push_back(what);
    return true;
}

}  // namespace detail
}  // namespace velt::forms::testing
