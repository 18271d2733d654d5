/*
 * Puts a thin front before the job queue: each adder checks the job id, then passes its arguments
 * unchanged to a queue method, which decides place, row and wake-up. New ids come from a COM
 * object created afresh for each request, and every kind of failure there is folded into the id 0.
 * The search window's pointer is kept per process, not per manager, so the static methods need no
 * instance.
 */
#include "agent/engine/CJobMangerWnd.h"

#include "agent/engine/CAgentJob.h"
#include "agent/engine/CSearchEngine.h"
#include "agent/engine/IJobStateWnd.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Runtime.h"
#include "platform/db/DbError.h"
#include "platform/forms/MsgBox.h"
#include "shared/Velt2MgrInterfaces.h"
#include "shared/WindowMessages.h"

#include <atomic>

namespace velt::agent {

namespace {
// Not owned here. Atomic, so that setting it on one thread and reading it in SetSearchTarget on
// another do not race.
std::atomic<ISearchTargetWnd*> g_pSearchTargetWnd{nullptr};
}  // namespace

CJobMangerWnd::CJobMangerWnd() : m_queue(this) {}

CJobMangerWnd::~CJobMangerWnd() {
    // Stopped here, while all members still exist: a job that is ending may still ask this manager
    // for its engine or dialogs. The queue's own destructor calls Stop again, which then finds no
    // worker to join and returns.
    m_queue.Stop();
}

std::int32_t CJobMangerWnd::GetJobID(std::int32_t nSubjectId) {
    // Declared before the COM pointer so that it is destroyed after it: the object must be
    // released while COM is still initialised on this thread.
    velt::com::ScopedCoInitialize com;
    velt::com::ComPtr<_VeltTreeMgr> tree;
    if (velt::com::FAILED(com.result()) ||
        velt::com::FAILED(velt::com::CoCreateInstance(CLSID_VeltTreeMgr, IID__VeltTreeMgr, tree.put()))) {
        velt::forms::MsgBox("CoCreateInstance() fail! - CJobMangerWnd::GetJobID()");
        return 0;
    }
    velt::com::BStr appMsg = velt::com::BStr::allocLength(1000);
    std::int32_t jobId = 0;
    std::int32_t subjectId = nSubjectId;
    std::int16_t status = 0;
    const auto hr = tree->GetJobId(appMsg, jobId, subjectId, &status);
    // All three must hold for an id to count: the call succeeded, status is 1 and the id is at
    // least 1. A call that succeeds with status 1 but leaves jobId at 0 is still a failure.
    if (velt::com::FAILED(hr) || status != 1 || jobId < 1) {
        // A file that can only be read says so, as every read-only box of
        // the system does.
        const std::string failure = velt::com::FAILED(hr) ? std::string() : appMsg.toUtf8();
        if (velt::db::saysReadOnlyDatabase(failure))
            velt::forms::MsgBox(velt::db::readOnlySentenceIn(failure),
                                velt::forms::vbInformation + velt::forms::vbOKOnly);
        else
            velt::forms::MsgBox(kNoJobIdText);
        return 0;
    }
    return jobId;
}

void CJobMangerWnd::SetSearchTargetWnd(ISearchTargetWnd* pSearchWnd) {
    g_pSearchTargetWnd.store(pSearchWnd);
}

void CJobMangerWnd::SetSearchTarget(std::int32_t nJobId, std::int32_t nSubjectId) {
    // Runs at once on the calling thread, past the queue, so it neither waits for downloads nor
    // gets a row.
    CJobInfo job(nJobId, nSubjectId, g_pSearchTargetWnd.load());
    job.Run();
}

bool CJobMangerWnd::CheckJobId(std::int32_t nJobId) {
    if (nJobId >= 1) return true;
    velt::forms::MsgBox(kNoJobIdText);
    return false;
}

bool CJobMangerWnd::AddDownloadJob(std::int32_t nJobId, std::int32_t nSubjectId,
                                   const std::vector<std::string>& siteNames,
                                   const std::vector<std::string>& urlTemplates,
                                   const std::vector<CDownloadRequest>& requests) {
    return CheckJobId(nJobId) && m_queue.AddDownloadJob(nJobId, nSubjectId, siteNames, urlTemplates, requests);
}

bool CJobMangerWnd::AddReservedJob(std::int32_t nJobId, std::int32_t nSubjectId,
                                   const std::vector<std::string>& siteNames,
                                   const std::vector<std::string>& urlTemplates,
                                   const std::vector<CDownloadRequest>& requests, const std::string& strLoginQuery) {
    return CheckJobId(nJobId) &&
           m_queue.AddReservedJob(nJobId, nSubjectId, siteNames, urlTemplates, requests, strLoginQuery);
}

bool CJobMangerWnd::AddJob(std::int32_t nJobId, std::int32_t nSubjectId, const std::vector<std::string>& siteNames,
                           const std::vector<std::string>& urlTemplates,
                           const std::vector<CDownloadRequest>& requests) {
    return CheckJobId(nJobId) && m_queue.AddRetryJob(nJobId, nSubjectId, siteNames, urlTemplates, requests);
}

void CJobMangerWnd::ShowJobState(bool bShow) {
    m_queue.ShowJobState(bShow);
}

bool CJobMangerWnd::IsBusy() const {
    // Counts rows, not queued jobs, so a job that has left the list to run still counts while its
    // row stands. Without a state window the answer is false.
    IJobStateWnd* state = m_queue.GetStateWnd();
    return state && state->GetRowCount() > 0;
}

void CJobMangerWnd::OnCreate(IJobStateWnd* pStateWnd) {
    m_queue.CreateJobStateWindow(pStateWnd);
}

bool CJobMangerWnd::OnCommand(velt::win::WPARAM wParam, velt::win::LPARAM lParam) {
    // False leaves any other command to the caller; a cancel counts as handled even when no job
    // has the id.
    if (wParam != velt::ID_JOB_CANCEL) return false;
    m_queue.CancelJob(static_cast<std::int32_t>(lParam));
    return true;
}

CSearchEngine& CJobMangerWnd::GetEngine() const {
    return m_pEngine ? *m_pEngine : g_engineDownload;
}

}  // namespace velt::agent
