#pragma once
// The two questions a download job asks when some of its hits failed.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace velt::agent {

class CDownloadRequest;

// The agent's download-error and reservation dialogs implement it; tests
// double it. A job asks through AskDownloadErrorLater, which the agent's
// dialogs answer on the user-interface thread while the job's worker goes
// on to the next job: no question holds the queue.
class IJobDialogs {
public:
    // Answers of the download-error dialog.
    static constexpr int kIgnore = 0;
    static constexpr int kRetry = 1;
    static constexpr int kReserve = 2;
    static constexpr int kTimedOut = 3;  // nobody answered within 60 seconds

    // Asks what to do with `nFailed` of `nTotal` hits of the job for the
    // subject that could not be downloaded; one of the answers above.
    virtual int AskDownloadError(const std::string& strSubject, std::int32_t nTotal, std::int32_t nFailed) = 0;

    // The same question, whose answer `then` receives, on whatever thread
    // the answer comes: here at once, on the caller's thread (the doubles of
    // tests); the agent's dialogs return at once and ask on the
    // user-interface thread.
    virtual void AskDownloadErrorLater(const std::string& strSubject, std::int32_t nTotal, std::int32_t nFailed,
                                       std::function<void(int)> then) {
        then(AskDownloadError(strSubject, nTotal, nFailed));
    }

    // The reservation dialog for a prepared download (new job id, subject,
    // per site its DB name, detail-page template and request, the database
    // file the job id belongs to): the user picks the time there and the
    // dialog makes the reservation, or makes none.
    virtual void AskReservation(std::int32_t nJobId, std::int32_t nSubjectId, const std::vector<std::string>& siteNames,
                                const std::vector<std::string>& urlTemplates,
                                const std::vector<CDownloadRequest>& requests, const std::string& strDatabase) = 0;

protected:
    ~IJobDialogs() = default;
};

}  // namespace velt::agent
