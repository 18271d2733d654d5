#pragma once
// The agent's one path into the analysis database: patents, the end of a
// job, a job's description and the compaction go to the data manager; two
// small facts of the job log are read directly, and the entries of the jobs
// whose hits wait for their analysis (shared/PendingAnalyses.h) are written
// and read directly.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace velt::agent {

class CPatentFields;

// No state but the jobs kept for a later analysis in memory and the jobs
// being analysed (under a lock): every call
// is complete in itself and may run on any thread (the job worker, the
// user-interface thread, the compaction thread). Each
// data-manager call initialises the component runtime on the calling thread,
// creates the data manager's object, makes one call and releases it; when
// the object cannot be created a message box (OK) names the operation. The
// data manager's own message texts are never shown. Reads open a connection
// of their own for that read only.
//
// Job and subject ids are 32-bit; statuses are the data manager's 16-bit
// ones, widened.
class CPatentDBAdapter {
public:
    CPatentDBAdapter() = default;
    virtual ~CPatentDBAdapter() = default;

    // What InsertPatent gives for fields that hold no patent.
    static constexpr int kNotAPatent = -1;

    // Hands one patent of job `nJobId` to the data manager as a staged hit
    // and returns the data manager's status: 1 stored, 4 a database error; 0
    // when the data manager could not be reached or `nJobId` is below 1 (no
    // hit is ever staged under such an id); kNotAPatent, without reaching
    // the data manager, when the application number holds no digit other
    // than 0 (CPatentFields::HasApplicationNumber: the page or record was no
    // patent, and a blank patent must never be counted as one). For the sites "JPO_TEXT" and
    // "IPDL" the numbers, dates, country, IPC and FI texts (fields 0-4, 9,
    // 11-16 and 26) are first turned from full-width to ASCII digits and
    // capitals, in the caller's buffers. Fields 4 (CountryCode), 10
    // (TechCode) and 17 (Importance) are not passed. `strExtra` goes as the
    // first reserve text (the saved-file import's "1" for a whole ZUNO file).
    int InsertPatent(const std::string& strSiteName, std::int32_t nJobId, CPatentFields& fields,
                     const std::string& strExtra);

    // Turns the job's staged hits into patents of its subject and records its
    // counts: 1 done, -1 nothing staged, 2 a database error, 0 when the data
    // manager could not be reached. The jobs waiting for a later analysis
    // are analysed first (AnalysePendingJobs).
    int AnalyseRawData(std::int32_t nJobId, std::int32_t nEstimated, std::int32_t nCollected,
                       const std::string& strMissingReason);

    // True for an outcome of AnalyseRawData that stored nothing although
    // the job's hits may be staged (2 or 0: the analysis gave up, another
    // program holding the database past the wait, say): the analysis leaves
    // the database as it was, and the hits wait in the raw-hit table.
    static bool AnalysisGaveUp(int nStatus) { return nStatus == 2 || nStatus == 0; }

    // What became of a finished job's hits (StoreJob).
    enum class JobStored {
        Stored,         // patents of the subject, the description recorded
        NothingStaged,  // the job left no hit to analyse
        KeptInFile,     // not stored; the hits wait in the database file, entered for a later analysis
        KeptWhileRunning,  // not stored, and the entry could not be written: kept while the agent runs
        NotStored,      // not stored, and nothing is kept (nothing collected, or the job's subject is gone)
    };
    // The end of a finished (not cancelled) job: first the jobs waiting for
    // their analysis, then the job is entered among them in the database
    // file (when it collected anything) and its hits are analysed, which
    // removes the entry when it stores them; the description is recorded
    // with them. When the analysis gives up the entry stays, so that the
    // hits are analysed again at the agent's next start or before its next
    // job and no clean-up removes them. An entry that cannot be written
    // (another program holding the write lock past the wait: the analysis,
    // which would wait as long again, is not tried then) keeps the job in
    // this process's memory, to be entered or analysed before the next job.
    // A job whose subject is gone is kept nowhere. Any thread.
    JobStored StoreJob(std::int32_t nJobId, std::int32_t nEstimated, std::int32_t nCollected,
                       const std::string& strDescription);
    // What the job tells the user when its hits are kept so.
    static constexpr const char* kAnalysisKeptText =
        "수집한 특허를 데이터베이스에 저장하지 못했습니다. 다른 프로그램이 데이터베이스를 오래 쓰고 있었거나 "
        "데이터베이스에 문제가 있습니다.\n수집한 특허는 지워지지 않고 데이터베이스에 보관되며, 에이전트가 다음 "
        "작업을 할 때나 다시 시작할 때 다시 저장합니다.";
    static constexpr const char* kAnalysisKeptWhileRunningText =
        "수집한 특허를 데이터베이스에 저장하지 못했습니다. 다른 프로그램이 데이터베이스를 오래 쓰고 있었거나 "
        "데이터베이스에 문제가 있습니다.\n수집한 특허는 에이전트가 켜져 있는 동안 보관되며, 에이전트가 다음 "
        "작업을 할 때 다시 저장합니다. 그 전에 에이전트를 끝내면 수집한 특허는 저장되지 않습니다.";
    // The text for an outcome that keeps the hits; null for the others.
    static const char* KeptText(JobStored outcome);

    // Analyses the jobs waiting for their analysis in the registered
    // database: first those this process keeps in memory are entered in the
    // file, then every entered job not being analysed by this process
    // already (those that gave up in an earlier pass last), then the kept
    // ones whose entry could not be written. A pass ends at the first job
    // whose analysis gives up (the others would most likely wait as long),
    // and when `stop` becomes true between two jobs; a job whose subject is
    // gone leaves the entries (its hits then go with the clean-up). One pass
    // at a time in the process: a call while another thread's pass runs
    // returns at once. Returns the number of jobs stored. Shows nothing.
    int AnalysePendingJobs(const std::atomic<bool>* stop = nullptr);

    // The jobs kept in this process's memory, and forgetting them (tests:
    // the agent's end).
    std::vector<std::int32_t> JobsKeptForAnalysis() const;
    void ForgetJobsKeptForAnalysis();

    // Records the job's description; always 1 (a failure is not reported).
    int UpdateJobDesc(std::int32_t nJobId, const std::string& strDescription);

    // Has the data manager compact the database file in place. Reports
    // nothing: when the file's write lock cannot be had it stays as it was.
    void CompactDB(const std::string& strPath, const std::string& strConnect);

    // The name of the subject of the job; empty when the job or its subject
    // has no row, or the database cannot be read.
    std::string GetSubjectName(std::int32_t nJobId);

    // The subject id and description of the job; false, the outputs
    // unchanged, when the job has no row or the database cannot be read.
    bool GetJobInfo(std::int32_t nJobId, std::int32_t& nSubjectId, std::string& strDescription);

private:
    struct KeptJob {
        std::string database;  // the file the job's hits are in
        std::int32_t jobId = 0;
        std::int32_t estimated = 0;
        std::int32_t collected = 0;
        std::string description;
    };
    int Analyse(std::int32_t nJobId, std::int32_t nEstimated, std::int32_t nCollected,
                const std::string& strMissingReason);
    // Marks the job as analysed by this process (false when it is already)
    // and clears the mark.
    bool Claim(std::int32_t nJobId);
    void Release(std::int32_t nJobId);

    mutable std::mutex m_keptMutex;
    std::vector<KeptJob> m_kept;         // entries not written to the file
    std::set<std::int32_t> m_analysing;  // jobs this process analyses now
    std::set<std::int32_t> m_gaveUp;     // entered jobs whose analysis gave up in a pass
    std::mutex m_passMutex;              // one pass at a time
};

// The agent's adapter.
extern CPatentDBAdapter g_dbAdapter;

// What the main program is told at the end of a job that was analysed:
// WM_VELT_MAIN_JOB_KEPT when its hits are kept unstored, else
// WM_VELT_MAIN_JOB_DONE.
unsigned JobEndNotice(CPatentDBAdapter::JobStored outcome);

}  // namespace velt::agent
