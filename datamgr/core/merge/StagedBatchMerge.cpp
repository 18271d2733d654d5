/*
 * Merges the rows staged in ApplMainTemp into a subject inside one transaction, and hands a
 * std::exception back as a failed outcome instead of letting it reach the caller. Marking runs
 * first because its counts decide whether there is anything to do, and they feed both the job-log
 * row and the finishing step. The duplicate policy, the code tables and the storing of the rows
 * follow in that order. The main program is told of duplicates only once the transaction has
 * ended.
 */
#include "datamgr/core/merge/StagedBatchMerge.h"

#include "datamgr/core/db/WorkScope.h"
#include "datamgr/core/global/Busy.h"
#include "datamgr/core/global/ErrorReason.h"
#include "datamgr/core/global/MethodFrame.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/global/Progress.h"
#include "datamgr/core/global/SqlHelpers.h"
#include "datamgr/core/global/Subjects.h"
#include "datamgr/core/global/TreeWalks.h"
#include "datamgr/core/intake/DuplicateMarking.h"
#include "datamgr/core/intake/DuplicatePolicy.h"
#include "datamgr/core/intake/FinishBatch.h"
#include "datamgr/core/intake/IntakeSql.h"
#include "datamgr/core/intake/StoreRows.h"
#include "datamgr/core/merge/CodeTableMerge.h"

namespace velt::mgr {

MergeOutcome MergeTempIntoSubject(const std::string& kind, std::int32_t targetId, std::int32_t sourceId,
                                  const std::string& jobType, const std::string& jobDescription) {
    MergeOutcome outcome;
    try {
        EnsureDatabase();
        bool tellMainProgram = false;
        {
            WorkScope tx(intake::connection());
            // A subject renamed to a blank name has a NULL name; it is still
            // merged into, and named by the empty text.
            const std::string name = intake::subjectNameForLog(targetId);
            const std::int32_t rootId = GetRootId(targetId);

            const intake::BatchCounts counts =
                intake::MarkStagedBatch(intake::StagingTable::Temp, targetId, rootId, name);
            outcome.collected = counts.collected;
            // An empty batch is a success: merged stays true, and neither a log row nor a progress
            // step is made.
            if (counts.collected == 0) {
                tx.commit();
                return outcome;
            }

            intake::exec(
                "INSERT INTO ArcJobLog(subject_id,job_type,inserted_qty,collected_qty,dup_qty_self,"
                "dup_qty_prev,invalid_qty,job_desc,reg_date) VALUES (?,?,?,?,?,?,?,?,?)",
                {targetId, SqlQuote(jobType), counts.newToSubject, counts.collected, counts.selfDuplicates,
                 counts.alreadyHeld, counts.invalid, SqlQuote(jobDescription), nowText()});
            StepProgress();

            intake::ApplyDuplicatePolicy(intake::StagingTable::Temp, rootId);
            StepProgress();
            MergeCodeTables(kind, targetId, sourceId);
            StepProgress();

            intake::StoreTempRowsInRoot(targetId);
            intake::FinishTempMerge(targetId, jobType, counts.collected, counts.selfDuplicates, counts.invalid);
            tx.commit();
            // Set after the commit, so a merge that fails earlier does not announce a report that
            // was rolled back.
            outcome.duplicatesReported = counts.duplicatesReported;
            // Inside a caller's transaction the report is not yet visible to other connections, so
            // the notice is left to the caller.
            tellMainProgram = counts.duplicatesReported && !tx.nested();
        }
        // Only now can the main program read the report on its connection.
        if (tellMainProgram) NotifyMainMessage(0);
        return outcome;
    } catch (const std::exception& e) {
        outcome.merged = false;
        outcome.error = ErrorReason(e);
    }
    // Reached only after a failure; the successful returns above leave the busy state as it is.
    EndBusy();
    if (gRs && gRs->isOpen()) gRs->close();
    return outcome;
}

}  // namespace velt::mgr
