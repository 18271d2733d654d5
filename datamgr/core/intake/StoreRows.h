#pragma once
// The steps that move staged rows into ApplMain. A subject's patents are
// also rows of each of its ancestors, and every copy of a number within a
// tree holds the same record:
//  - storing in the root replaces every copy of a staged number anywhere in
//    the target's tree (the target, its ancestors, siblings and their
//    subtrees) by the staged record, each copy keeping its holder;
//  - inserting makes every staged row a row of one subject;
//  - removing drops the staged numbers from one subject.
// Each comes in one variant per staging table. They run on the thread's
// shared connection inside the caller's transaction (the batch is one
// unit), leave the staging table filled, and throw on a failure.

#include <cstdint>

namespace velt::mgr::intake {

// Marks the import states against the target subject (3 new to the tree,
// 2 held elsewhere in it, 1 held by the target), replaces every copy in the
// tree, applies the stored filter of every subject that holds a copy, and
// leaves the staged rows with subject_id S (and the root's id where they
// met a copy).
void StoreAgentRowsInRoot(std::int32_t subjectId);
// The same over ApplMainTemp; pumps (PumpEvents) between its steps.
void StoreTempRowsInRoot(std::int32_t subjectId);
// Over ApplMainTemp1: replaces and recounts only (the edit states stay, and
// so do the staged rows' subject ids); does nothing when the table is
// empty.
void StoreTemp1RowsInRoot(std::int32_t subjectId);

// S loses its old copies of the staged numbers and every staged row becomes
// a row of S, with S's root. The staged rows themselves keep their ids.
void InsertAgentRows(std::int32_t subjectId);
void InsertTempRows(std::int32_t subjectId);
void InsertTemp1Rows(std::int32_t subjectId);

// S loses its rows whose number is staged in ApplMainTemp1.
void DeleteTemp1Rows(std::int32_t subjectId);

}  // namespace velt::mgr::intake
