#include "agent/engine/CJobQueue.h"

#include "agent/engine/AgentStrings.h"
#include "agent/engine/CDownloadJob.h"
#include "agent/engine/CPatentDBAdapter.h"
#include "agent/engine/IJobStateWnd.h"
#include "platform/forms/MsgBox.h"
#include "platform/win/Messages.h"
#include "shared/WindowMessages.h"

#include <QCoreApplication>
#include <QThread>

#include <chrono>

namespace velt::agent {

CJobQueue::CJobQueue(CJobMangerWnd* pManager) : m_pManager(pManager) {
    m_worker = std::thread([this] { Run(); });
}

CJobQueue::~CJobQueue() {
    Stop();
}

void CJobQueue::CreateJobStateWindow(IJobStateWnd* pStateWnd) {
    std::lock_guard lock(m_pLock);
    m_pStateHost = pStateWnd;
}

void CJobQueue::ShowJobState(bool bShow) {
    if (m_pStateHost) m_pStateHost->ShowJobState(bShow);
}

bool CJobQueue::AddDownloadJob(std::int32_t nJobId, std::int32_t nSubjectId, const std::vector<std::string>& siteNames,
                               const std::vector<std::string>& urlTemplates,
                               const std::vector<CDownloadRequest>& requests) {
    if (siteNames.size() != requests.size() || urlTemplates.size() != requests.size()) return false;
    auto job = std::make_unique<CDownloadJob>(m_pStateHost, nJobId, nSubjectId, siteNames, urlTemplates, requests);
    job->SetJobManager(m_pManager);
    return Add(std::move(job), g_dbAdapter.GetSubjectName(nJobId), Where::Tail);
}

bool CJobQueue::AddReservedJob(std::int32_t nJobId, std::int32_t nSubjectId, const std::vector<std::string>& siteNames,
                               const std::vector<std::string>& urlTemplates,
                               const std::vector<CDownloadRequest>& requests, const std::string& strLoginQuery) {
    if (siteNames.size() != requests.size() || urlTemplates.size() != requests.size()) return false;
    auto job = std::make_unique<CDownloadJob>(m_pStateHost, nJobId, nSubjectId, siteNames, urlTemplates, requests,
                                              strLoginQuery);
    job->SetJobManager(m_pManager);
    return Add(std::move(job), g_dbAdapter.GetSubjectName(nJobId), Where::Tail);
}

bool CJobQueue::AddRetryJob(std::int32_t nJobId, std::int32_t nSubjectId, const std::vector<std::string>& siteNames,
                            const std::vector<std::string>& urlTemplates,
                            const std::vector<CDownloadRequest>& requests) {
    if (siteNames.size() != requests.size() || urlTemplates.size() != requests.size()) return false;
    auto job = std::make_unique<CDownloadJob>(m_pStateHost, nJobId, nSubjectId, siteNames, urlTemplates, requests);
    job->SetJobManager(m_pManager);
    return Add(std::move(job), g_dbAdapter.GetSubjectName(nJobId), Where::Head);
}

bool CJobQueue::Add(std::unique_ptr<CAgentJob> job, const std::string& strSubject, Where where) {
    {
        std::lock_guard lock(m_pLock);
        if (m_bStopping) return false;
    }
    // The row first, so that the job's state texts always find it.
    if (m_pStateHost) {
        const std::string waiting = LoadResString(147);
        if (where == Where::Head)
            m_pStateHost->InsertRowAtTop(job->m_nJobKind, job->m_nJobId, strSubject, waiting);
        else
            m_pStateHost->AddRow(job->m_nJobKind, job->m_nJobId, strSubject, waiting);
    }
    {
        std::lock_guard lock(m_pLock);
        if (m_bStopping) return false;
        if (where == Where::Head)
            m_jobs.push_front(std::move(job));
        else
            m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
    return true;
}

void CJobQueue::CancelJob(std::int32_t nJobId) {
    std::unique_ptr<CAgentJob> removed;
    std::lock_guard lock(m_pLock);
    for (auto it = m_jobs.begin(); it != m_jobs.end(); ++it) {
        if ((*it)->m_nJobId == nJobId) {
            removed = std::move(*it);
            m_jobs.erase(it);
            return;  // deleted when `removed` goes, after the lock
        }
    }
    if (m_pRunning && m_pRunning->m_nJobId == nJobId) m_pRunning->Cancel();
}

std::size_t CJobQueue::GetQueuedCount() const {
    std::lock_guard lock(m_pLock);
    return m_jobs.size();
}

std::int32_t CJobQueue::GetRunningJobId() const {
    std::lock_guard lock(m_pLock);
    return m_pRunning ? m_pRunning->m_nJobId : 0;
}

void CJobQueue::StorePendingJobs() {
    {
        std::lock_guard lock(m_pLock);
        if (m_bStopping) return;
        m_bPendingDue = true;
        m_bStartPass = true;
    }
    m_wake.notify_one();
}

void CJobQueue::StorePendingHits(bool bStart) {
    g_dbAdapter.AnalysePendingJobs(&m_stopPass, bStart);
    // The user hears of jobs an agent left running and of jobs that cannot
    // be stored; the main program of any job stored.
    TellPassNotes(true);
}

void CJobQueue::Run() {
    // No box on this thread holds the queue: a box the data manager would
    // ask here (a file it cannot connect to, say) is answered as its Cancel
    // answers it, and its text told while the jobs go on.
    const velt::forms::RefuseBoxesOnThisThread noBoxes;
    for (;;) {
        std::unique_ptr<CAgentJob> job;
        bool start = false;
        {
            std::unique_lock lock(m_pLock);
            m_wake.wait(lock, [this] { return m_bStopping || !m_jobs.empty() || m_bPendingDue; });
            if (m_bStopping) break;
            m_bPendingDue = false;
            start = m_bStartPass;
            m_bStartPass = false;
            if (!m_jobs.empty()) {
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
                m_pRunning = job.get();
            }
        }
        // The hits kept from earlier jobs are stored before the next job,
        // whichever agent staged them.
        StorePendingHits(start);
        if (!job) continue;
        job->Run();
        {
            std::lock_guard lock(m_pLock);
            m_pRunning = nullptr;
        }
        job.reset();
    }
    std::lock_guard lock(m_pLock);
    m_bWorkerDone = true;
    m_wake.notify_all();
}

void CJobQueue::BeginStop() {
    std::list<std::unique_ptr<CAgentJob>> dropped;
    {
        std::lock_guard lock(m_pLock);
        if (!m_worker.joinable()) return;
        m_bStopping = true;
        m_stopPass = true;
        dropped.swap(m_jobs);
        // The program ends, not the user's cancel: a running download leaves
        // its hits in the file for the next start.
        if (m_pRunning) m_pRunning->Interrupt();
    }
    m_wake.notify_all();
}

void CJobQueue::Stop() {
    {
        std::lock_guard lock(m_pLock);
        if (!m_worker.joinable()) return;
    }
    BeginStop();
    // The running job ends with calls onto the user-interface thread (its
    // state texts, its row's end): when that is this thread, keep serving
    // them while waiting.
    const bool serveEvents = QCoreApplication::instance() &&
                             QThread::currentThread() == QCoreApplication::instance()->thread();
    std::unique_lock lock(m_pLock);
    while (!m_bWorkerDone) {
        if (serveEvents) {
            lock.unlock();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            lock.lock();
            m_wake.wait_for(lock, std::chrono::milliseconds(10), [this] { return m_bWorkerDone; });
        } else {
            m_wake.wait(lock, [this] { return m_bWorkerDone; });
        }
    }
    lock.unlock();
    m_worker.join();
}

}  // namespace velt::agent
