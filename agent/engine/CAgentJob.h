#pragma once
// The agent's jobs: the base and the search-target job.

#include <cstdint>

namespace velt::agent {

class ISearchTargetWnd;

// A job is run by its owner calling Run directly: the job queue's worker for
// a download, the caller's thread for the others.
class CAgentJob {
public:
    // Job kinds.
    static constexpr std::int32_t kSearchTarget = 100;  // hands a search target to the search window
    static constexpr std::int32_t kFileImport = 101;    // imports saved files
    static constexpr std::int32_t kDownload = 200;      // downloads hits; the only kind that is queued

    CAgentJob(std::int32_t nJobId, std::int32_t nJobKind, std::int32_t nSubjectId);
    virtual ~CAgentJob();
    CAgentJob(const CAgentJob&) = delete;
    CAgentJob& operator=(const CAgentJob&) = delete;

    // The job's work, on the thread that calls it.
    virtual void Run() = 0;
    // Asks the job to stop; any thread, while Run may be running.
    virtual void Cancel() = 0;
    // Asks the job to stop because the program ends (a signal, the session's
    // end, its own end), not because the user cancelled it: a job that keeps
    // its hits in the file leaves them for the next start. Cancel by default.
    virtual void Interrupt() { Cancel(); }

    std::int32_t m_nJobKind;
    std::int32_t m_nSubjectId;  // the subject of the job
    std::int32_t m_nJobId;      // the job's row in ArcJobLog
};

// Hands a job and its subject to the search window: Run reads the subject's
// name and gives job id, subject id and name to the search window. Never
// queued; cancel does nothing. User-interface thread.
class CJobInfo : public CAgentJob {
public:
    // `pSearchWnd` may be null (no search window yet): Run then only reads
    // the name.
    CJobInfo(std::int32_t nJobId, std::int32_t nSubjectId, ISearchTargetWnd* pSearchWnd);

    void Run() override { SetSearchTarget(); }
    void Cancel() override {}
    void SetSearchTarget();

private:
    ISearchTargetWnd* m_pSearchWnd;
};

}  // namespace velt::agent
