#pragma once
// The job manager: the agent's single entry point for downloads, the maker
// of new job ids and the owner of the job queue.

#include "agent/engine/CJobQueue.h"
#include "platform/win/MessageTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velt::agent {

class CDownloadRequest;
class CReservationWnd;
class CSearchEngine;
class IImportProgress;
class IJobDialogs;
class IJobStateWnd;
class ISearchTargetWnd;

// One instance lives as long as the agent (g_JobManager of the agent's main
// window); its construction starts the queue's worker. The job-state window
// sends it the cancel command of a row (ID_JOB_CANCEL).
//
// A job id below 1 is no job id: the adders refuse it, tell the user and
// queue nothing, so that no hit is ever staged under it.
//
// Threading: the user-interface thread adds jobs, cancels, shows the window
// and asks IsBusy; the worker adds a retry (AddJob) and asks GetJobID.
class CJobMangerWnd {
public:
    // Shown when no job id could be had or a caller passed none.
    static constexpr const char* kNoJobIdText =
        "새 작업 번호를 받지 못해 작업을 만들지 못했습니다. 데이터베이스를 확인한 뒤 다시 시도해 주십시오.";

    CJobMangerWnd();
    ~CJobMangerWnd();
    CJobMangerWnd(const CJobMangerWnd&) = delete;
    CJobMangerWnd& operator=(const CJobMangerWnd&) = delete;

    // A new job id for the subject, from the data manager (a new row of
    // ArcJobLog); 0 when none could be had, the user having been told
    // (the data manager could not be created, or its call failed). Any
    // thread.
    static std::int32_t GetJobID(std::int32_t nSubjectId);

    // Hands the target of a search to the search window: the subject's name
    // is read by job id and job, subject and name go to the window set with
    // SetSearchTargetWnd (none yet: nothing is handed on).
    static void SetSearchTarget(std::int32_t nJobId, std::int32_t nSubjectId);
    static void SetSearchTargetWnd(ISearchTargetWnd* pSearchWnd);

    // Queue a download at the tail; with a log-in address (a paid site or a
    // reservation of one); at the head with its row at the top (a retry,
    // which runs next). False when nothing was queued.
    bool AddDownloadJob(std::int32_t nJobId, std::int32_t nSubjectId, const std::vector<std::string>& siteNames,
                        const std::vector<std::string>& urlTemplates, const std::vector<CDownloadRequest>& requests);
    bool AddReservedJob(std::int32_t nJobId, std::int32_t nSubjectId, const std::vector<std::string>& siteNames,
                        const std::vector<std::string>& urlTemplates, const std::vector<CDownloadRequest>& requests,
                        const std::string& strLoginQuery);
    bool AddJob(std::int32_t nJobId, std::int32_t nSubjectId, const std::vector<std::string>& siteNames,
                const std::vector<std::string>& urlTemplates, const std::vector<CDownloadRequest>& requests);

    // Imports the chosen files and folders (the pattern applied inside the
    // folders) as the saved form of the site into the subject, under a new
    // job id; returns when the import has ended (the job id, 0 when none
    // could be had). Not queued: no row, no cancel of the job-state window.
    // On the user-interface thread the import reads on a thread of its own
    // while this thread keeps running its events.
    static std::int32_t AddFileImportJob(std::int32_t nJobId, std::int32_t nSubjectId, const std::string& strDbName,
                                         const std::vector<std::string>& files, const std::string& strPattern,
                                         IImportProgress* pProgress);

    void ShowJobState(bool bShow);
    // A download is queued or running (the job-state list has a row).
    bool IsBusy() const;

    // The window's creation: the queue's job-state window.
    void OnCreate(IJobStateWnd* pStateWnd);
    // ID_JOB_CANCEL (lParam the job id) cancels that job; true when handled.
    bool OnCommand(velt::win::WPARAM wParam, velt::win::LPARAM lParam);

    // What the jobs reach besides their own data: the engine they fetch with
    // (g_engineDownload unless set), the reservations that take unanswered
    // failures, and the two dialogs about failed hits (none: failures are
    // left as they are).
    void SetEngine(CSearchEngine* pEngine) { m_pEngine = pEngine; }
    CSearchEngine& GetEngine() const;
    void SetReservationWnd(CReservationWnd* pReservations) { m_pReservations = pReservations; }
    CReservationWnd* GetReservationWnd() const { return m_pReservations; }
    void SetJobDialogs(IJobDialogs* pDialogs) { m_pDialogs = pDialogs; }
    IJobDialogs* GetJobDialogs() const { return m_pDialogs; }

    CJobQueue m_queue;

private:
    static bool CheckJobId(std::int32_t nJobId);

    CSearchEngine* m_pEngine = nullptr;
    CReservationWnd* m_pReservations = nullptr;
    IJobDialogs* m_pDialogs = nullptr;
};

}  // namespace velt::agent
