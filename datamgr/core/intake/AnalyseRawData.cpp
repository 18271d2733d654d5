#include "datamgr/core/intake/AnalyseRawData.h"

#include "datamgr/core/global/Busy.h"
#include "datamgr/core/global/MethodFrame.h"
#include "datamgr/core/global/Subjects.h"
#include "datamgr/core/global/TreeWalks.h"
#include "datamgr/core/global/VbError.h"
#include "datamgr/core/intake/DuplicateMarking.h"
#include "datamgr/core/intake/DuplicatePolicy.h"
#include "datamgr/core/intake/FinishBatch.h"
#include "datamgr/core/intake/IntakeSql.h"
#include "datamgr/core/intake/StagedRowPass.h"
#include "datamgr/core/intake/StoreRows.h"

#include "platform/db/Connection.h"

namespace velt::mgr::intake {

namespace {

const MethodFrame kFrame{"Succeed in AnalyseRawData", 2, "Error in AnalyseRawData", false};

// Raised when the job's row or its subject is gone (deleted while the job
// ran): storing the hits under no subject would lose them from view.
constexpr long kErrNoSubject = 3021;

// The raw hits of jobs this far below the analysed one are dropped: no later
// call would remove them (cancelled or broken-off jobs).
constexpr std::int32_t kRawHitsKeptBelow = 20;

constexpr const char* kStage =
    "INSERT INTO ApplMainAgt("
    " root_id,subject_id,appl_num,appl_country,appl_date,priority_nums,priority_dates"
    ",patent_class,title,inventors,inventors_country,assignees,assignees_country,ipc"
    ",public_num,public_country,public_date,anno_num,anno_country,anno_date"
    ",reg_num,reg_country,reg_date,families,abstract,citations_us,citations_other"
    ",claim_scope,uscodes,fis,site_from,origin_num,rv1,state,filter_flag,seq) "
    " SELECT ?,?,appl_num,substr(appl_num, 1, 2),appl_date,priority_nums,priority_dates"
    ",patent_class,title,inventors,inventors_country,assignees,assignees_country,ipc"
    ",public_num , substr(public_num, 1, 2), public_date,anno_num , substr(anno_num, 1, 2), anno_date"
    ",reg_num , substr(reg_num, 1, 2), reg_date,families , abstract, citations_us, citations_other"
    ",claim_scope , uscodes, fi, site_from, origin_num, rv1, exist_flag"
    // Every subject that receives the rows re-applies its filter afterwards;
    // rows that arrive with the mark a subject without a filter gives them
    // need no second write then.
    ", 1"
    // The staging table was just emptied: numbering the hits in their order
    // of arrival is what its own numbering would give.
    ", row_number() OVER (ORDER BY rowid) "
    "FROM AgtSearchResult WHERE job_id = ? ORDER BY rowid";

}  // namespace

std::int16_t AnalyseJob(std::int32_t jobId) {
    EnsureDatabase();
    BatchCounts counts;
    {
        velt::db::Transaction tx(connection());

        std::int32_t subjectId = 0;
        std::string name;
        bool found = false;
        {
            velt::db::Recordset rs;
            openRows(rs,
                     "SELECT a.subject_id, b.subject_name FROM ArcJobLog a, ArcSubjectTree b"
                     " WHERE a.job_id = ? AND a.subject_id = b.subject_id",
                     {jobId});
            for (; !rs.eof(); rs.moveNext()) {
                if (rs.field(0).isNull()) continue;
                subjectId = rs.field(0).toInt32();
                name = textOf(rs.field(1));
                found = true;
            }
        }
        if (!found)
            throw VbError(kErrNoSubject,
                          "The subject of job " + std::to_string(jobId) + " no longer exists; its hits are kept.");
        const std::int32_t rootId = GetRootId(subjectId);

        exec("DELETE FROM ApplMainAgt");
        exec(kStage, {rootId, subjectId, jobId});
        exec("DELETE FROM AgtSearchResult WHERE job_id = ?", {jobId});
        exec("DELETE FROM AgtSearchResult WHERE job_id < ?", {jobId - kRawHitsKeptBelow});

        counts = MarkStagedBatch(StagingTable::Agent, subjectId, rootId, name);
        if (counts.collected == 0) {
            tx.commit();
            return -1;
        }
        exec(
            "UPDATE ArcJobLog SET inserted_qty = ?, collected_qty = ?,dup_qty_self = ?, dup_qty_prev = ?,"
            "invalid_qty = ? WHERE job_id = ?",
            {counts.newToSubject, counts.collected, counts.selfDuplicates, counts.alreadyHeld, counts.invalid, jobId});

        NormaliseStagedRows();
        ApplyDuplicatePolicy(StagingTable::Agent, rootId);
        StoreAgentRowsInRoot(subjectId);
        FinishAgentMerge(subjectId, "Agent", counts.collected, counts.selfDuplicates, counts.invalid);
        tx.commit();
    }
    if (counts.duplicatesReported) {
        // The job is stored: a main program that cannot be told does not
        // make it fail.
        try {
            NotifyMainMessage(0);
        } catch (const std::exception&) {
        }
    }
    return 1;
}

std::int16_t AnalyseRawData(std::string& appMsg, std::int32_t jobId) {
    return runMethodFrame(appMsg, kFrame, [&]() -> std::int16_t {
        const std::int16_t status = AnalyseJob(jobId);
        return status == 1 ? kFrameSuccess : status;
    });
}

}  // namespace velt::mgr::intake
