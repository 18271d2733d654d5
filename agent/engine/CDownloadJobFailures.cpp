// What a download job does with its failed hits: it asks the user, then
// retries them at once, reserves them, or leaves them.
#include "agent/engine/AgentClock.h"
#include "agent/engine/CDownloadJob.h"
#include "agent/engine/CJobMangerWnd.h"
#include "agent/engine/CPatentDBAdapter.h"
#include "agent/engine/CReservationWnd.h"
#include "agent/engine/IJobDialogs.h"
#include "platform/text/AsciiText.h"

#include <algorithm>

namespace velt::agent {

namespace {

// A reservation made because nobody answered starts this much later.
constexpr std::time_t kUnansweredDelaySeconds = 3600;

std::vector<std::int32_t> ParseFailList(const std::string& list) {
    std::vector<std::int32_t> numbers;
    std::size_t start = 0;
    while (start < list.size()) {
        std::size_t comma = list.find(',', start);
        if (comma == std::string::npos) comma = list.size();
        if (comma > start) numbers.push_back(velt::text::parseLeadingInt(list.substr(start, comma - start)));
        start = comma + 1;
    }
    return numbers;
}

}  // namespace

std::vector<CDownloadRequest> CDownloadJob::BuildRetryRequests() const {
    std::vector<CDownloadRequest> retry;
    retry.reserve(m_pRequests.size());
    for (std::size_t j = 0; j < m_pRequests.size(); ++j) {
        CDownloadRequest request = m_pRequests[j];
        request.m_nDownloadType = CDownloadRequest::kDownloadChosen;
        request.m_strLoginQuery = m_strLoginQuery;
        request.m_pIndexes = ParseFailList(m_pFailLists[j]);
        if (!request.m_pIndexes.empty()) {
            request.m_nFromIndex = request.m_pIndexes.front();
            request.m_nToIndex = request.m_pIndexes.back();
        }
        retry.push_back(std::move(request));
    }
    return retry;
}

void CDownloadJob::HandleFailures(bool bWholeJob) {
    if (m_bCancel) return;
    if (!bWholeJob &&
        std::all_of(m_pFailCounts.begin(), m_pFailCounts.end(), [](std::int32_t n) { return n == 0; }))
        return;
    if (bWholeJob && m_nEstimated <= 0) return;
    IJobDialogs* dialogs = m_pJobManager ? m_pJobManager->GetJobDialogs() : nullptr;
    if (!dialogs) return;

    const std::string subject = g_dbAdapter.GetSubjectName(m_nJobId);
    std::vector<CDownloadRequest> requests;
    if (bWholeJob) {
        // Nothing was fetched: the job's own requests, as they came.
        for (CDownloadRequest request : m_pRequests) {
            request.m_strLoginQuery = m_strLoginQuery;
            requests.push_back(std::move(request));
        }
    } else {
        requests = BuildRetryRequests();
    }
    // The answer may come after this job has gone (the worker does not wait
    // for it): what it needs goes with it.
    CJobMangerWnd* manager = m_pJobManager;
    auto act = [dialogs, manager, subjectId = m_nSubjectId, names = m_pSiteNames, templates = m_pUrlTemplates,
                requests = std::move(requests), database = m_strDatabase](int choice) {
        if (choice != IJobDialogs::kRetry && choice != IJobDialogs::kReserve && choice != IJobDialogs::kTimedOut)
            return;
        // The new job is of the file this job was of, whatever file is open.
        const JobFile file(database);
        // No job id, no new job: GetJobID has told the user.
        const std::int32_t newJobId = CJobMangerWnd::GetJobID(subjectId);
        if (newJobId < 1) return;
        switch (choice) {
            case IJobDialogs::kRetry:
                manager->AddJob(newJobId, subjectId, names, templates, requests);
                break;
            case IJobDialogs::kReserve:
                dialogs->AskReservation(newJobId, subjectId, names, templates, requests, database);
                break;
            case IJobDialogs::kTimedOut:
                if (CReservationWnd* reservations = manager->GetReservationWnd()) {
                    const std::time_t start = AgentNow() + kUnansweredDelaySeconds;
                    reservations->AddReservation(start, start, newJobId, subjectId, names, templates, requests,
                                                 database);
                }
                break;
            default:
                break;
        }
    };
    dialogs->AskDownloadErrorLater(subject, m_nEstimated, m_nEstimated - m_nCollected, std::move(act));
}

}  // namespace velt::agent
