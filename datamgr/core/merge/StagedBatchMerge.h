#pragma once
// Merging a batch staged in ApplMainTemp into a subject: the work that the
// subject merge, file merge and Excel import dialogs hand over after they
// have staged the incoming records. Procedure of module DataMerge.

#include <cstdint>
#include <string>

namespace velt::mgr {

struct MergeOutcome {
    bool merged = true;          // false: the merge failed and changed nothing
    std::string error;           // the reason of a failure, for the caller to show
    std::int32_t collected = 0;  // rows staged when the merge began (0: nothing to do)
    // Numbers staged more than once were written to MessageTable for the
    // main program's Error pane. A merge inside a caller's transaction leaves
    // telling the main program to the caller, after its commit.
    bool duplicatesReported = false;
    explicit operator bool() const { return merged; }
};

// Merges the batch into subject targetId:
//   1. marks the batch (rows without a number and extra copies of a number
//      go; each row is classed against the target's tree; duplicates are
//      reported to the main program's Error pane);
//   2. writes the target's job-log row (jobType, jobDescription and the
//      batch's counts);
//   3. applies the duplicate policy of the database (Options 'merge_type');
//   4. merges the code tables by kind ("INNER" another subject of this
//      database with id sourceId, "OUTER" subject sourceId of the file
//      opened by OpenDatabaseFile, "EXCEL" a workbook, sourceId -1);
//   5. stores the rows over every copy in the target's tree and into the
//      target and each of its ancestors, with their job-log entries.
// An empty batch changes nothing and writes no job-log row. The whole merge
// is one transaction (a savepoint inside the caller's when one is open): on
// a failure nothing is left of it, the busy state is ended and the outcome
// carries the reason; the caller tells the user. The main program is told of
// the duplicate report once the report is committed: by the merge when it
// ran in a transaction of its own, else by the caller after its commit
// (NotifyMainMessage(0) when duplicatesReported). It neither opens nor closes
// the progress bar, which it advances; the caller owns the bar.
MergeOutcome MergeTempIntoSubject(const std::string& kind, std::int32_t targetId, std::int32_t sourceId,
                                  const std::string& jobType, const std::string& jobDescription);

}  // namespace velt::mgr
