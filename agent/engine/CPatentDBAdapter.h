#pragma once
// The agent's one path into the analysis database: patents, the end of a
// job, a job's description and the compaction go to the data manager; two
// small facts of the job log are read directly.

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace velt::agent {

class CPatentFields;

// No state but the jobs kept for a later analysis (under a lock): every call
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
    // manager could not be reached. The jobs kept for a later analysis
    // (KeepForAnalysis) are analysed first, each again.
    int AnalyseRawData(std::int32_t nJobId, std::int32_t nEstimated, std::int32_t nCollected,
                       const std::string& strMissingReason);

    // True for an outcome of AnalyseRawData that stored nothing although
    // the job's hits may be staged (2 or 0: the analysis gave up, another
    // program holding the database past the wait, say): the analysis leaves
    // the database as it was, and the hits wait in the raw-hit table.
    static bool AnalysisGaveUp(int nStatus) { return nStatus == 2 || nStatus == 0; }

    // Keeps a job whose analysis gave up, with its description, so that the
    // next analysis of this process analyses it again before its own (and
    // records the description when that succeeds): its hits are not left
    // behind until a later job's analysis clears them as abandoned. A job
    // whose hits are gone by then (-1) is forgotten; one kept for another
    // database file than the one now registered waits for that file. Kept in
    // memory: the agent's end forgets them.
    void KeepForAnalysis(std::int32_t nJobId, std::int32_t nEstimated, std::int32_t nCollected,
                         const std::string& strDescription);
    // What the job tells the user when it keeps its hits so.
    static constexpr const char* kAnalysisKeptText =
        "수집한 특허를 데이터베이스에 저장하지 못했습니다. 다른 프로그램이 데이터베이스를 오래 쓰고 있었거나 "
        "데이터베이스에 문제가 있습니다.\n수집한 특허는 지워지지 않고 보관되며, 에이전트의 다음 작업이 끝날 때 "
        "다시 저장합니다.";
    // The jobs kept so, and forgetting them (tests).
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
    void AnalyseKeptJobs();

    mutable std::mutex m_keptMutex;
    std::vector<KeptJob> m_kept;
};

// The agent's adapter.
extern CPatentDBAdapter g_dbAdapter;

}  // namespace velt::agent
