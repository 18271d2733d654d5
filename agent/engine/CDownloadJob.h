#pragma once
// A download job: the chosen hits of a search on one or more sites, fetched,
// cut by the sites' plug-ins and handed to the data manager.

#include "agent/engine/CAgentJob.h"
#include "agent/engine/CDownloadRequest.h"
#include "platform/net/CancelToken.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velt::net {
class Session;
}

namespace velt::agent {

class CJobMangerWnd;
class CPatentFields;
class CSearchEngine;
class CSiteQuery;
class IJobStateWnd;

// Built by the job queue, run once by its worker from start to end, then
// deleted. Per site j the three parallel arrays hold its DB name, its
// detail-page address template (with "%%PatentNum%%") and its request; the
// job keeps copies, so the maker frees its own.
//
// The job belongs to the database file registered when it was made (the
// adder's thread: on a job's thread the job's file, so a retry stays in the
// file of the job it retries; a reservation's job is made in the file of the
// reservation): its whole run, its hits, its analysis, its job log and its
// retry or reservation go to that file, whatever is registered meanwhile.
//
// A run: the job entered in the database file as running (BeginJob: before
// its first hit; a file that can only be read, that keeps no locks or is
// missing ends the job there with the reason, and one held by another
// program past the wait as well, its hits offered again); for each site
// the chosen hits (a hit is its detail page fetched, a second time when the
// first try fails, cut and staged under the job id);
// then "분석중..", the data manager's analysis and the job's description
// (neither when cancelled: the job's entry goes then; nor when the agent
// ends: the entry stays as running, for the next start), the question about
// failed hits (not when cancelled), the end of the job's row, and the main
// program told (WM_VELT_MAIN_JOB_DONE, WM_VELT_MAIN_JOB_KEPT or
// WM_VELT_MAIN_JOB_CANCELED; nothing when the agent ends). Another file put
// in the place of the job's ends the job at its next hit or at its end:
// nothing more is written, into either file, and the user is told.
//
// Failed hits are those whose page could not be fetched twice, could not be
// cut, or was not stored, and those whose result-list page could not be read
// or held no number for them; they are offered for a retry or a reservation.
//
// Threading: Run on the worker; Cancel from any thread (the user-interface
// thread), which only sets the flag and ends the fetch in progress.
class CDownloadJob : public CAgentJob {
public:
    // Told at the end of a job some of whose hits the database refused
    // ("%%count%%": how many), with the reason on the next line.
    static constexpr const char* kStoreFailedText =
        "받은 특허 가운데 %%count%%건은 내려받기가 아니라 데이터베이스가 받아들이지 않아 저장하지 못했습니다.";

    // Told at the end of a job whose hits were stored while another file
    // is open in the main program: where they went ("%%job%%", "%%subject%%",
    // "%%count%%", "%%file%%": the job's file, "%%open%%": the file open now).
    static constexpr const char* kStoredInItsFileText =
        "작업 %%job%%(주제 \"%%subject%%\")이 끝났습니다. 받은 특허 %%count%%건은 작업을 시작한 데이터베이스 "
        "파일에 저장했습니다: %%file%%\n"
        "지금 열려 있는 데이터베이스 파일: %%open%%";

    CDownloadJob(IJobStateWnd* pStateWnd, std::int32_t nJobId, std::int32_t nSubjectId,
                 std::vector<std::string> siteNames, std::vector<std::string> urlTemplates,
                 std::vector<CDownloadRequest> requests);
    // A job of a paid site: logs in with the address (on its own session)
    // when it starts, and fetches with that session.
    CDownloadJob(IJobStateWnd* pStateWnd, std::int32_t nJobId, std::int32_t nSubjectId,
                 std::vector<std::string> siteNames, std::vector<std::string> urlTemplates,
                 std::vector<CDownloadRequest> requests, std::string strLoginQuery);
    ~CDownloadJob() override;

    // The job manager whose queue runs the job (for the retry and the new job
    // id of failed hits; its engine, reservations and dialogs).
    void SetJobManager(CJobMangerWnd* pJobManager) { m_pJobManager = pJobManager; }

    void Run() override;
    void Cancel() override;
    void Interrupt() override;

    // Sum over the sites of the chosen hits' count (download type 1) or the
    // range's size (types 2 and 3, when the range has an end).
    std::int32_t EstimateCount() const;
    // Per site a copy of its request for exactly its failed hits: chosen
    // hits (type 1) with the failed hit numbers, first to last as the range,
    // and the job's log-in address.
    std::vector<CDownloadRequest> BuildRetryRequests() const;
    // The file the job belongs to.
    const std::string& GetDatabase() const { return m_strDatabase; }

    // The job's description as recorded: per site "DB(query)", the query text
    // URL-decoded from the site's code page (a field search has an empty
    // query text).
    std::string GetDescription() const { return m_strDescription; }
    // The same, worked out from the requests (known before the run).
    std::string Describe() const;

    std::int32_t m_nSiteCount;
    std::vector<std::string> m_pSiteNames;
    std::vector<std::string> m_pUrlTemplates;
    std::vector<CDownloadRequest> m_pRequests;
    IJobStateWnd* m_pStateWnd;  // not owned
    std::int32_t m_nCurCount = 0;   // running number of the hit in hand, from 1
    std::int32_t m_nCollected = 0;  // hits stored
    std::int32_t m_nEstimated = 0;  // hits the job should bring
    std::atomic<std::int32_t> m_bCancel{0};
    std::atomic<bool> m_bInterrupted{false};  // the cancel is the agent's end
    bool m_bReplaced = false;                 // the job's file was replaced: the run stops
    std::string m_strDatabase;                // the file the job belongs to
    std::int32_t m_nStoreFailed = 0;          // hits fetched and cut that the database refused
    std::string m_strLoginQuery;
    std::unique_ptr<net::Session> m_hSession;  // only for a job with a log-in address
    std::vector<std::int32_t> m_pFailCounts;   // per site
    std::vector<std::string> m_pFailLists;     // per site: "3,7,"

private:
    using Fetch = std::function<std::string()>;

    void DownloadSelected(int j);
    void DownloadRange(int j);
    void DownloadRangeByOrdinal(int j);
    void DownloadRangeByList(int j);
    void DownloadRangeIpdl(int j);
    void DownloadSelectedByOrdinal(int j);
    void DownloadSelectedByList(int j);
    // The result-list walk shared by the two list methods; `chosen` empty for
    // a range.
    void DownloadByList(int j, std::int32_t from, std::int32_t to, const std::vector<std::int32_t>* chosen);
    int FetchListPage(int nPage, CSiteQuery& q);
    void Login();
    // The failed hits: the question, then a retry or a reservation. With
    // `bWholeJob` (the job could not begin) every hit of the job is offered.
    void HandleFailures(bool bWholeJob = false);
    // The job stopped or refused without storing: the user told why (when
    // `strWhy` is not empty), the row ended, the main program told it was
    // cancelled.
    void EndUnstored(const std::string& strWhy);
    // The name of the job's subject in the job's own file (empty when it
    // cannot be read).
    std::string SubjectInJobsFile() const;
    // The hits fetched and cut stop at a refusal of the database that ends
    // the job (its file replaced); a cancel ends them as well.
    bool Stopped() const { return m_bCancel || m_bReplaced; }

    // One hit: its progress text, the first fetch and, when that fails, the
    // second, then the cut and the store. A null fetch cannot be made (no
    // number, no link) and counts as failed. False when the job was
    // cancelled (the method ends).
    bool DownloadHit(int j, std::int32_t nHit, const Fetch& first, const Fetch& second);
    // One hit of the IPDL range: the link, then its frame page.
    bool DownloadIpdlHit(int j, std::int32_t nHit, const std::string& strLink);
    // Parses the page and stores the patent; false when either failed.
    bool StorePage(int j, std::string page);
    void CountFailed(int j, std::int32_t nHit);
    // "NotFound", "error", "timeout" and "canceled" are no page.
    bool IsFailure(const std::string& page) const;

    void SendState(const std::string& strText);
    CSearchEngine& Engine() const;
    net::Session* Session() const { return m_hSession.get(); }

    CJobMangerWnd* m_pJobManager = nullptr;
    std::unique_ptr<CPatentFields> m_pFields;  // for the run only
    std::string m_strDescription;
    net::CancelToken m_loginCancel;
};

}  // namespace velt::agent
