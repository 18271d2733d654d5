/*
 * Shows message boxes and decides what happens when one must not appear. MsgBox settles the title,
 * then tries three ways in order: a refused box goes to the handler and gets a default answer, an
 * active test script answers next, and only then is a real box shown on the GUI thread. Refusal
 * comes from a process-wide flag or from a per-thread one held by RefuseBoxesOnThisThread. The
 * button list from msgBoxButtons drives the captions, the default button, the Escape button and
 * the refused answer alike.
 */
#include "platform/forms/MsgBox.h"

#include "platform/forms/App.h"
#include "platform/forms/FormsError.h"
#include "platform/forms/FormsRuntime.h"
#include "platform/forms/Testing.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <atomic>
#include <mutex>

namespace velt::forms {

// The low four bits are one number, not separate flags. Unknown values fall back to a lone OK, so
// the list is never empty and callers may use front(). Its order also decides which button the
// default-button bits mean.
std::vector<int> msgBoxButtons(int buttons) {
    switch (buttons & 0x0F) {
        case vbOKCancel:
            return {vbOK, vbCancel};
        case vbAbortRetryIgnore:
            return {vbAbort, vbRetry, vbIgnore};
        case vbYesNoCancel:
            return {vbYes, vbNo, vbCancel};
        case vbYesNo:
            return {vbYes, vbNo};
        case vbRetryCancel:
            return {vbRetry, vbCancel};
        default:
            return {vbOK};
    }
}

namespace {

std::atomic<bool> s_refusedFromNow{false};
thread_local bool t_refusedHere = false;
// Guards s_refusedHandler, which can be read from any thread that has a box refused.
std::mutex s_handlerMutex;
RefusedBoxHandler s_refusedHandler;

QString captionOf(int answer) {
    switch (answer) {
        case vbOK:
            return QStringLiteral("확인");
        case vbCancel:
            return QStringLiteral("취소");
        case vbAbort:
            return QStringLiteral("중단(&A)");
        case vbRetry:
            return QStringLiteral("다시 시도(&R)");
        case vbIgnore:
            return QStringLiteral("무시(&I)");
        case vbYes:
            return QStringLiteral("예(&Y)");
        case vbNo:
            return QStringLiteral("아니요(&N)");
    }
    return {};
}

// The role only tells Qt what kind of button this is; showBox finds the answer by comparing button
// pointers.
QMessageBox::ButtonRole roleOf(int answer) {
    switch (answer) {
        case vbOK:
        case vbYes:
        case vbRetry:
            return QMessageBox::AcceptRole;
        case vbNo:
            return QMessageBox::NoRole;
        case vbCancel:
        case vbAbort:
            return QMessageBox::RejectRole;
        default:
            return QMessageBox::ActionRole;
    }
}

QMessageBox::Icon iconOf(int buttons) {
    switch (buttons & 0x70) {
        case vbCritical:
            return QMessageBox::Critical;
        case vbQuestion:
            return QMessageBox::Question;
        case vbExclamation:
            return QMessageBox::Warning;
        case vbInformation:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

// Windows breaks lines at CR, LF or CR LF; the label breaks at LF only.
QString displayText(const std::string& prompt) {
    QString text = QString::fromUtf8(prompt);
    // The pairs go first: replacing single CRs before them would turn one CR LF into two line
    // breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

int showBox(const std::string& prompt, int buttons, const std::string& title) {
    // A modal dialog already open is preferred as owner, so that the box belongs to the window the
    // user is held in.
    QWidget* owner = QApplication::activeModalWidget();
    if (!owner) owner = QApplication::activeWindow();
    QMessageBox box(owner);
    box.setWindowModality(Qt::ApplicationModal);
    box.setFont(defaultFormFont());
    box.setWindowTitle(QString::fromUtf8(title));
    // With Qt's automatic format a prompt that looks like markup would be rendered instead of
    // shown as written.
    box.setTextFormat(Qt::PlainText);
    box.setText(displayText(prompt));
    box.setIcon(iconOf(buttons));

    const std::vector<int> answers = msgBoxButtons(buttons);
    std::vector<QPushButton*> pushButtons;
    for (int answer : answers) pushButtons.push_back(box.addButton(captionOf(answer), roleOf(answer)));
    // Bits 8 and 9 hold a zero-based position: 0x100 gives 1, the second button. On a lone OK that
    // is out of range, so the first button is used.
    const std::size_t defaultIndex = static_cast<std::size_t>((buttons & 0x300) >> 8);
    box.setDefaultButton(pushButtons[defaultIndex < pushButtons.size() ? defaultIndex : 0]);
    // Escape answers Cancel where there is one, OK on a lone OK, and nothing
    // on Yes/No and Abort/Retry/Ignore, as on the original platform.
    QAbstractButton* escape = nullptr;
    for (std::size_t i = 0; i < answers.size(); ++i)
        if (answers[i] == vbCancel) escape = pushButtons[i];
    if (answers.size() == 1) escape = pushButtons[0];
    box.setEscapeButton(escape);

    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    for (std::size_t i = 0; i < answers.size(); ++i)
        if (pushButtons[i] == clicked) return answers[i];
    // Closed without a button (only possible where Escape is allowed).
    for (std::size_t i = 0; i < answers.size(); ++i)
        if (pushButtons[i] == escape) return answers[i];
    return answers.front();
}

}  // namespace

void refuseBoxesFromNow() {
    s_refusedFromNow = true;
}

// Leaves the per-thread flag out, so RunModal, which asks this one, is not stopped by
// RefuseBoxesOnThisThread.
bool boxesRefusedFromNow() {
    return s_refusedFromNow;
}

bool boxesRefusedHere() {
    return s_refusedFromNow || t_refusedHere;
}

int refusedBoxAnswer(int buttons) {
    const std::vector<int> answers = msgBoxButtons(buttons);
    // The outer loop runs over the wanted answers, so their order decides and not the buttons'
    // order: Yes/No/Cancel gives Cancel, Yes/No gives No, Abort/Retry/Ignore gives Abort.
    for (int wanted : {vbCancel, vbNo, vbAbort})
        for (int answer : answers)
            if (answer == wanted) return answer;
    return answers.front();
}

void setRefusedBoxHandler(RefusedBoxHandler handler) {
    std::lock_guard lock(s_handlerMutex);
    s_refusedHandler = std::move(handler);
}

// Keeping the earlier value lets guards nest: an inner one restores true and the outer one still
// refuses. The flag is thread-local, so a guard must be destroyed on the thread that created it.
RefuseBoxesOnThisThread::RefuseBoxesOnThisThread() : m_before(t_refusedHere) {
    t_refusedHere = true;
}

RefuseBoxesOnThisThread::~RefuseBoxesOnThisThread() {
    t_refusedHere = m_before;
}

int MsgBox(const std::string& prompt, int buttons, const std::string& title) {
    const std::string shownTitle = title.empty() ? App.Title() : title;
    // A refused box is shown to nobody, a test's script included: the
    // script sees what the user would, the box the handler shows later.
    if (boxesRefusedHere()) {
        RefusedBoxHandler handler;
        {
            std::lock_guard lock(s_handlerMutex);
            // Copied under the lock and called after it is released, so a slow handler blocks no
            // other thread and may itself call setRefusedBoxHandler without deadlock.
            handler = s_refusedHandler;
        }
        if (handler) handler(prompt, buttons, shownTitle);
        return refusedBoxAnswer(buttons);
    }
    // Asked before hasGui(), so scripted answers work in a process without a QApplication.
    if (auto scripted = testing::detail::scriptedMessageBox(prompt, buttons, shownTitle)) return *scripted;
    if (!hasGui())
        throw FormsError(kErrNoUserInterface, "MsgBox without a user interface (no QApplication): " + prompt);
    initialiseFormsRuntime();
    int answer = vbOK;
    // The lambda writes to a local by reference, which relies on runOnGuiThread returning only
    // after the box is answered.
    runOnGuiThread([&] { answer = showBox(prompt, buttons, shownTitle); });
    return answer;
}

}  // namespace velt::forms
