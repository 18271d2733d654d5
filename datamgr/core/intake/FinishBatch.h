#pragma once
// Closing a batch: the stored rows become rows of the target subject and of
// each of its ancestors (up to its top-level subject), every subject touched
// is filtered and recounted, and the job log gets an entry per subject
// ("CHILD:" and the target's name for an ancestor, "PARENT:" for a
// descendant that lost rows). The target's own entry of an import batch is
// the caller's. Runs on the thread's shared connection inside the caller's
// transaction; throws on a failure.

#include <cstdint>
#include <string>

namespace velt::mgr::intake {

// The agent batch (ApplMainAgt) into S and its ancestors, one job-log entry
// per ancestor with the batch's counts as given and, per ancestor, the
// staged rows it lacked (inserted_qty) and already held (dup_qty_prev),
// counted before the rows go in. Before each ancestor's rows go in, the
// staged rows are marked against it (2 it held the number, 3 it did not),
// so the batch ends marked against the last ancestor (against S when S is
// a top-level subject, with the states of the store step).
void FinishAgentMerge(std::int32_t subjectId, const std::string& jobType, std::int32_t collected,
                      std::int32_t selfDuplicates, std::int32_t invalid);
// The same for the general batch (ApplMainTemp), with progress and a pump
// (PumpEvents) between ancestors.
void FinishTempMerge(std::int32_t subjectId, const std::string& jobType, std::int32_t collected,
                     std::int32_t selfDuplicates, std::int32_t invalid);

// The edited rows of ApplMainTemp1 into S and its ancestors; an entry for
// each subject whose row count changed.
void AddEditedRows(std::int32_t subjectId, const std::string& jobType);
// The numbers of ApplMainTemp1 out of S and every subject below it; an
// entry for each subject whose row count changed (negative inserted_qty).
void RemoveEditedRows(std::int32_t subjectId, const std::string& jobType);

// The subject's name for the job log: empty when it has no row or its name
// is NULL.
std::string subjectNameForLog(std::int32_t subjectId);

}  // namespace velt::mgr::intake
