#pragma once
// The duplicate policy decides, for the staged rows whose number the
// target's tree already holds (states 1 and 2), which record goes on to the
// store steps: the incoming one ("NEW"), the one stored in the root subject
// ("CUR"), or both merged column by column with the stored values winning
// and the incoming ones filling their gaps ("MRG"). Rows of state 3 are
// never touched. The policy is the 'merge_type' row of Options.
//
// Runs on the thread's shared connection inside the caller's transaction;
// throws on a failure.

#include "datamgr/core/intake/StagingTable.h"

#include <cstdint>
#include <string>

namespace velt::mgr::intake {

// The policy last read by GetMergeType on this thread.
extern thread_local std::string gstrMergeType;

// Reads the policy into gstrMergeType and gives it: the 'merge_type' row's
// value as stored (a Null value, a missing row and a failed read give the
// empty text). Opens the connection when there is none. Never throws.
std::string GetMergeType();

// Reads the policy and applies it to the staged rows of `table`
// (ApplMainAgt or ApplMainTemp) against the root subject's own copies.
// "NEW", and any text other than the three (case and blanks count), leave
// the rows as they are. The general batch (ApplMainTemp) advances the
// progress bar while it merges.
void ApplyDuplicatePolicy(StagingTable table, std::int32_t rootId);

}  // namespace velt::mgr::intake
