#pragma once
// The agent's one path into the analysis database: patents, the end of a
// job, a job's description and the compaction go to the data manager; two
// small facts of the job log are read directly.

#include <cstdint>
#include <string>

namespace velt::agent {

class CPatentFields;

// No state: every call is complete in itself and may run on any thread (the
// job worker, the user-interface thread, the compaction thread). Each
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
    // manager could not be reached.
    int AnalyseRawData(std::int32_t nJobId, std::int32_t nEstimated, std::int32_t nCollected,
                       const std::string& strMissingReason);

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
};

// The agent's adapter.
extern CPatentDBAdapter g_dbAdapter;

}  // namespace velt::agent
