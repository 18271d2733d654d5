#pragma once
// The marking step that every batch entering a subject runs on its staging
// table first: rows without an application number go, extra copies of a
// number within the batch go (the first one delivered, the smallest seq,
// stays) and are reported to the user, and every remaining row gets its
// import state: 3 the number is new to the target's tree, 2 another subject
// of the tree holds it, 1 the target subject holds it.
//
// Runs on the thread's shared connection inside the caller's transaction;
// throws on a failure. The report is written to MessageTable here, but the
// window message that makes the main program show it is the caller's to
// send, after its commit: the main program reads the row on its own
// connection, and a send must not wait on another program while this one
// holds the write lock.

#include "datamgr/core/intake/StagingTable.h"

#include <cstdint>
#include <string>

namespace velt::mgr::intake {

struct BatchCounts {
    std::int32_t collected = 0;       // rows staged when the step began
    std::int32_t invalid = 0;         // rows without application number, removed
    std::int32_t selfDuplicates = 0;  // extra copies within the batch, removed
    std::int32_t alreadyHeld = 0;     // rows the target subject already holds (state 1)
    std::int32_t newToSubject = 0;    // rows in state 2 or 3
    // MessageTable row 0 now lists the in-batch duplicates: send
    // NotifyMainMessage(0) once the batch is committed.
    bool duplicatesReported = false;
};

// Marks the batch in `table` (ApplMainAgt or ApplMainTemp) for target
// subject `subjectId` in the tree of `rootId`; `subjectName` names the
// subject in the report. Stops after counting when the table is empty
// (collected 0). The general batch (ApplMainTemp) also advances the
// progress bar and pumps (PumpEvents) while it reads the duplicate list.
BatchCounts MarkStagedBatch(StagingTable table, std::int32_t subjectId, std::int32_t rootId,
                            const std::string& subjectName);

// The report of in-batch duplicates: text 1305 with the subject's name, ":"
// and each number followed by "(", its number of copies and ")/".
std::string duplicateReport(const std::string& subjectName, const std::string& list);

}  // namespace velt::mgr::intake
