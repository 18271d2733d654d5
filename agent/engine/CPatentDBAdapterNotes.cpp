// The texts the agent tells the user of its jobs' ends and of its passes.

#include "agent/engine/CPatentDBAdapter.h"

#include "platform/base/CompilerFalseAlarms.h"
#include "platform/forms/MsgBox.h"
#include "platform/win/Messages.h"
#include "shared/WindowMessages.h"

namespace velt::agent {

namespace {

std::string JobLine(const CPatentDBAdapter::JobNote& note) {
    return "작업 " + std::to_string(note.jobId) + ", 주제 \"" + note.subject + "\": " + std::to_string(note.hits) + "건";
}

}  // namespace

std::string CPatentDBAdapter::KeptText(const std::string& strReason) {
    return std::string(kAnalysisKeptHead) + " " + strReason + "\n" + kAnalysisKeptTail;
}

unsigned JobEndNotice(CPatentDBAdapter::JobStored outcome) {
    return outcome == CPatentDBAdapter::JobStored::KeptInFile ? velt::WM_VELT_MAIN_JOB_KEPT
                                                               : velt::WM_VELT_MAIN_JOB_DONE;
}

VELT_GCC12_STRING_FALSE_ALARMS_BEGIN
namespace {

// A note's head, then a line a job.
std::string HeadAndJobs(const char* head, const std::vector<CPatentDBAdapter::JobNote>& notes) {
    std::string text = head;
    for (const CPatentDBAdapter::JobNote& note : notes) text += "\n" + JobLine(note);
    return text;
}

}  // namespace

std::string CPatentDBAdapter::RecoveredText(const std::vector<JobNote>& notes) {
    return HeadAndJobs(kRecoveredHead, notes);
}

std::string CPatentDBAdapter::CopiedText(const std::vector<JobNote>& notes) {
    // A copy is made of one file: it is named once, where every job says so.
    std::string original = notes.empty() ? std::string() : notes.front().original;
    for (const JobNote& note : notes)
        if (note.original != original) original.clear();
    std::string text = kCopiedHead;
    if (!original.empty()) text.insert(text.find('\n'), "\n" + std::string(kCopiedOriginalLabel) + original);
    for (const JobNote& note : notes) {
        text += "\n" + JobLine(note);
        if (original.empty() && !note.original.empty())
            text += "\n    " + std::string(kCopiedOriginalLabel) + note.original;
        if (!note.heldBy.empty()) text += "\n    " + std::string(kCopiedHeldByText) + "\n    " + note.heldBy;
    }
    return text;
}

std::string CPatentDBAdapter::UnclearText(const std::vector<JobNote>& notes) {
    return HeadAndJobs(kUnclearHead, notes);
}

std::string CPatentDBAdapter::FailingText(const std::vector<JobNote>& notes) {
    std::string text = kFailingHead;
    for (const JobNote& note : notes) text += "\n" + JobLine(note) + "\n    이유: " + note.reason;
    return text;
}
VELT_GCC12_FALSE_ALARMS_END

void TellPassNotes(bool bNotifyMain) {
    const CPatentDBAdapter::PassNotes notes = g_dbAdapter.TakePassNotes();
    // Shown while the queue goes on: a reservation due meanwhile runs
    // whether or not anyone is at the screen to answer.
    if (!notes.recovered.empty())
        TellUserLater(CPatentDBAdapter::RecoveredText(notes.recovered), velt::forms::vbInformation);
    if (!notes.failing.empty())
        TellUserLater(CPatentDBAdapter::FailingText(notes.failing), velt::forms::vbExclamation);
    if (!notes.copied.empty())
        TellUserLater(CPatentDBAdapter::CopiedText(notes.copied), velt::forms::vbInformation);
    if (!notes.unclear.empty())
        TellUserLater(CPatentDBAdapter::UnclearText(notes.unclear), velt::forms::vbExclamation);
    if (!bNotifyMain || notes.stored == 0) return;
    if (const velt::win::HWND main = velt::win::FindWindow(velt::kMainWindowClass))
        velt::win::PostMessage(main, velt::WM_VELT_MAIN_JOB_DONE, 1, 0);
}

}  // namespace velt::agent
