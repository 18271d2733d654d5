#pragma once
// The two questions a download job asks when some of its hits failed.

#include <cstdint>
#include <string>
#include <vector>

namespace velt::agent {

class CDownloadRequest;

// The agent's download-error and reservation dialogs implement it; tests
// double it. Both are called on the job worker, which waits for the answer
// while the dialog runs modally on the user-interface thread (the queue
// waits meanwhile).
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
