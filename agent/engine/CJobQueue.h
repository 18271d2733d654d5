#pragma once
// The queue of download jobs and the worker thread that runs them.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace velt::agent {

class CAgentJob;
class CDownloadRequest;
class CJobMangerWnd;
class IJobStateWnd;

// Download jobs run one after another, in order, each in full before the
// next, on one worker thread that lives as long as the queue. The head of
// m_jobs runs next. Every queued or running job has a row in the job-state
// window.
//
// Threading: the adders and CancelJob may be called from any thread (the
// user-interface thread; a finished job adds its retry from the worker).
// One lock guards the list and the running job; the worker tests for an
// empty list and goes to sleep as one step with respect to the adders, and
// every adder wakes it, so a job added at any moment is run. The worker
// releases the lock while a job runs; CancelJob reaches the running job under
// the lock, and the worker clears it under the lock before deleting it, so a
// cancel never reaches a deleted job.
class CJobQueue {
public:
    // Starts the worker, which waits for the first job.
    explicit CJobQueue(CJobMangerWnd* pManager);
    // Stop(), then the queue goes.
    ~CJobQueue();
    CJobQueue(const CJobQueue&) = delete;
    CJobQueue& operator=(const CJobQueue&) = delete;

    // Queue a download job: at the tail (with its row appended), at the tail
    // with a log-in address (a paid site), or at the head (with its row at the
    // top: a retry that runs next). The arrays are copied. The row shows the
    // job's subject name and "대기중". False, with nothing queued, when the
    // arrays do not hold one entry per site or the queue has stopped.
    bool AddDownloadJob(std::int32_t nJobId, std::int32_t nSubjectId, const std::vector<std::string>& siteNames,
                        const std::vector<std::string>& urlTemplates, const std::vector<CDownloadRequest>& requests);
    bool AddReservedJob(std::int32_t nJobId, std::int32_t nSubjectId, const std::vector<std::string>& siteNames,
                        const std::vector<std::string>& urlTemplates, const std::vector<CDownloadRequest>& requests,
                        const std::string& strLoginQuery);
    bool AddRetryJob(std::int32_t nJobId, std::int32_t nSubjectId, const std::vector<std::string>& siteNames,
                     const std::vector<std::string>& urlTemplates, const std::vector<CDownloadRequest>& requests);

    // The first queued job with the id is taken off and deleted (it never
    // runs); otherwise the running job, when it has exactly that id, is
    // asked to cancel. Any other id does nothing.
    void CancelJob(std::int32_t nJobId);

    // The job-state window (created by the agent's main window) that shows
    // the rows and receives every job's state texts.
    void CreateJobStateWindow(IJobStateWnd* pStateWnd);
    void ShowJobState(bool bShow);
    IJobStateWnd* GetStateWnd() const { return m_pStateHost; }

    // Ends the queue: the queued jobs are deleted without running, the
    // running job is interrupted (CAgentJob::Interrupt: stopped as by the
    // program's end, not as by the user's cancel) and the worker is waited
    // for. Called on the
    // user-interface thread, which goes on handling the running job's calls
    // onto it while it waits. Adding afterwards queues nothing.
    void Stop();
    // The first half of Stop, which waits for nothing: from now on nothing
    // is queued, the queued jobs are deleted and the running job is
    // interrupted (the agent's end, which waits for the worker later).
    void BeginStop();

    // Has the worker analyse the jobs whose hits wait for their analysis in
    // the database file (CPatentDBAdapter::AnalysePendingJobs) as soon as
    // it is free: the agent's start, whose pass names every job that cannot
    // be stored. The worker does so before each job as well. The user is
    // told of the jobs stored that an agent had left running and of those
    // that cannot be stored, and the main program (WM_VELT_MAIN_JOB_DONE)
    // when a pass stored any (TellPassNotes).
    void StorePendingJobs();

    // Queued jobs (not the running one).
    std::size_t GetQueuedCount() const;
    // The id of the running job; 0 between jobs.
    std::int32_t GetRunningJobId() const;

private:
    enum class Where { Tail, Head };
    bool Add(std::unique_ptr<CAgentJob> job, const std::string& strSubject, Where where);
    // The worker loop.
    void Run();
    // The worker's pass over the jobs waiting for their analysis; `bStart`
    // for the agent's start.
    void StorePendingHits(bool bStart);

    std::list<std::unique_ptr<CAgentJob>> m_jobs;
    mutable std::mutex m_pLock;
    std::condition_variable m_wake;
    IJobStateWnd* m_pStateHost = nullptr;
    CAgentJob* m_pRunning = nullptr;
    CJobMangerWnd* m_pManager;
    bool m_bStopping = false;
    bool m_bPendingDue = false;       // StorePendingJobs asked for a pass
    bool m_bStartPass = false;        // the pass asked for is the agent's start
    std::atomic<bool> m_stopPass{false};  // the pass stops between two jobs
    bool m_bWorkerDone = false;
    std::thread m_worker;
};

}  // namespace velt::agent
