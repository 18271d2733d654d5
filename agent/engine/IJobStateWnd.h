#pragma once
// The job-state window as the job queue and the download jobs reach it.

#include <cstdint>
#include <string>

namespace velt::agent {

// One row per queued or running download: job kind, job id, subject name and
// a state text. The agent's job-state window implements it; tests double it.
//
// Threading: every call may come from the user-interface thread or the job
// worker (OnJobStateText, OnJobStateDone and InsertRowAtTop come from the
// worker); the window handles each on the user-interface thread and the
// caller waits until it has (as a sent message). The user-interface thread
// never waits for the worker, so this cannot dead-lock.
class IJobStateWnd {
public:
    // Appends a row, or inserts it at the top (a retried job, which runs next).
    virtual void AddRow(std::int32_t nJobKind, std::int32_t nJobId, const std::string& strSubject,
                        const std::string& strState) = 0;
    virtual void InsertRowAtTop(std::int32_t nJobKind, std::int32_t nJobId, const std::string& strSubject,
                                const std::string& strState) = 0;
    // The running job's state text (WM_JOB_STATE_TEXT): the row of that job
    // id shows it; no such row, no change.
    virtual void OnJobStateText(std::int32_t nJobId, const std::string& strText) = 0;
    // The job has ended (WM_JOB_STATE_DONE): its row goes; the window hides
    // when no row is left.
    virtual void OnJobStateDone(std::int32_t nJobId) = 0;
    // Rows in the list: queued and running downloads.
    virtual int GetRowCount() = 0;
    // Shows the window (brought to the front) or hides it.
    virtual void ShowJobState(bool bShow) = 0;

protected:
    ~IJobStateWnd() = default;
};

}  // namespace velt::agent
