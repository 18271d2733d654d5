#pragma once
// The record editor's changes to its edit list and the hand-over to the
// subject, without widgets: adding a typed record (its row of the working
// copy, its place in both orders of the edit list, its My Patent lists),
// deleting a record from the edit list, and Save All.
//
// Runs on gConn, where the editor keeps its private working copy. Each
// operation is one unit: all of it or nothing, and the counts it returns
// change only when it succeeded. Failures throw (DbError, VbError).

#include "datamgr/editor/EditRecords.h"

#include <cstdint>
#include <string>

namespace velt::mgr::editor {

// The editor's counts and position.
struct EditPositions {
    std::int32_t total = 0;
    std::int32_t filtered = 0;
    std::int32_t current = 0;
};

// True when the edit list names the number: a patent of the subject when
// the editor opened (a deleted one included) or one added since.
bool workingCopyHolds(const std::string& applNum);

// Gives the new record `applNum` (its TempEdit row present, state 2) its
// place: the filter test against the subject's stored condition (a priority-
// date condition is tested on the record's own priority rows), filter_flag,
// seq_total and seq_filter in application-number order with the records
// after it moved down by one; the counts grow and the current position
// moves to the record (in the filtered view only when it passes).
void PlaceNewRecord(const std::string& applNum, const std::string& filterWhere, bool showAll, EditPositions& at);

// Stores a typed record as a new row of the working copy (root and subject
// given), a TempEdit row of state 2, its place (PlaceNewRecord) and its My
// Patent lists, as one unit. `at` changes only when everything was stored.
void InsertNewRecord(std::int32_t rootId, std::int32_t subjectId, const RecordValues& record,
                     const MyPatentLists& lists, const std::string& filterWhere, bool showAll, EditPositions& at);

// Takes a record out of the edit list: the present records after it move up
// by one in each order it had a place in, the counts drop, and its row reads
// -1, -1, -1. Its row of the working copy stays (Save All removes it).
void DeleteFromEditList(const std::string& applNum, EditPositions& at);

// Stores a drawing's path in the record's row of the working copy at once
// (the record brought there from the subject first when needed).
void StoreDrawingFile(std::int32_t subjectId, const std::string& applNum, const std::string& path);

// What the edit list holds that Save All has not handed to the subject:
// records stored, records added, and records of the subject deleted (a
// record added and deleted again leaves nothing to hand on).
struct PendingEdits {
    std::int32_t stored = 0;
    std::int32_t added = 0;
    std::int32_t deleted = 0;
    bool any() const { return stored + added + deleted > 0; }
};
PendingEdits readPendingEdits(std::int32_t subjectId);

// Save All's hand-over: the working copy's states from the edit list (0;
// 1 edited; 3 added; 2 added but held elsewhere under the root; -1 deleted,
// the deleted records the copy lacks joining it with their keys) and
// SaveRecordEdits with the job type "Edit", as one unit; the copy then holds
// no change. The work is that of what changed, whatever the subject's size.
void SaveAllIntoSubject(std::int32_t subjectId);
// Its first part, within the caller's unit of work: the states carried
// from the edit list into the working copy.
void SaveAllStatesIntoCopy(std::int32_t subjectId);

}  // namespace velt::mgr::editor
