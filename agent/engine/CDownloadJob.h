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
// A run: the job entered in the database file as running (BeginJob: before
// its first hit); for each site the chosen hits (a hit is its detail page
// fetched, a second time when the first try fails, cut and staged under the
// job id);
// then "분석중..", the data manager's analysis and the job's description
// (neither when cancelled: the job's entry goes then), the question about
// failed hits (not when cancelled), the end of the job's row, and the main
// program told (WM_VELT_MAIN_JOB_DONE, WM_VELT_MAIN_JOB_KEPT or
// WM_VELT_MAIN_JOB_CANCELED).
//
// Failed hits are those whose page could not be fetched twice, could not be
// cut, or was not stored, and those whose result-list page could not be read
// or held no number for them; they are offered for a retry or a reservation.
//
// Threading: Run on the worker; Cancel from any thread (the user-interface
// thread), which only sets the flag and ends the fetch in progress.
class CDownloadJob : public CAgentJob {
public:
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

    // Sum over the sites of the chosen hits' count (download type 1) or the
    // range's size (types 2 and 3, when the range has an end).
    std::int32_t EstimateCount() const;
    // Per site a copy of its request for exactly its failed hits: chosen
    // hits (type 1) with the failed hit numbers, first to last as the range,
    // and the job's log-in address.
    std::vector<CDownloadRequest> BuildRetryRequests() const;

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
    void HandleFailures();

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
