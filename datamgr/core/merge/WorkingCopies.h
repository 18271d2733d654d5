#pragma once
// Working copies of a subject's records and the saving of their edits:
// procedures of module DataMerge for the dialogs that browse, edit, export or
// merge a subject's patents. Those dialogs work on a copy of the subject's
// rows in ApplMainTemp and hand the finished edits back here. The file's
// ApplMainTemp is one table for every program; a dialog that must not meet
// another program's refill opens a PrivateWorkingCopy (PrivateWorkingCopy.h)
// first, and these procedures then work on its tables unchanged. While a copy is edited its `state` column
// says what happened to each row: 0 unchanged, 1 edited, 3 inserted with a
// number new to the subject's tree, 2 inserted with a number the tree holds,
// -1 deleted.
//
// Each runs on the calling thread's shared connection (opened first when it
// does not exist) as one unit of work: inside the caller's transaction when
// one is open, else in a transaction of its own, so that a failure changes
// nothing and the copy keeps its edit states for another try. Failures raise
// to the calling dialog.

#include <cstdint>
#include <string>

namespace velt::mgr {

// ApplMainTemp := the subject's rows, all in state 0.
void CopySubjectToTemp(std::int32_t subjectId);

// The working copy of a dialog that changes a subject's records one at a
// time (the navigator, the record editor) holds only the records it
// changed: each is copied from the subject when it is first changed, under
// the rowid of the subject's row it came from (a record the dialog adds
// gets a negative rowid), so that the dialog reads every other record from
// the subject itself and a subject of any size costs what was changed.
//
// ApplMainTemp and ApplMainTemp1 := empty: the copy holds no change.
void EmptyWorkingCopy();
// The subject's rows of the number join the working copy, in state 0, unless
// the copy holds them already. Returns how many rows of the number the copy
// holds then (0: the subject has none).
std::int64_t CopyRecordToTemp(std::int32_t subjectId, const std::string& applNum);
// The number is marked deleted (state -1) in the working copy; a row the
// copy lacks joins it with its keys only (root, subject, number), which is
// all a deletion carries into the subject.
void MarkRecordDeletedInTemp(std::int32_t subjectId, const std::string& applNum);
// ApplMainTemp := the subject's rows that pass its stored filter
// (filter_flag 1), all in state 0.
void CopyFilteredSubjectToTemp(std::int32_t subjectId);

// The grid editor's save ("Edit(Multi)"): every copy of an edited record
// (state above 0) anywhere in the subject's tree receives the edit, codes the
// edits use that the tree's code tables lack are added without names, and
// the deleted numbers (state below 0) leave the subject and every subject
// below it, with a job-log entry for each subject whose count changed
// ("PARENT:" and the subject's name for those below). The copy then matches
// the subject again: deleted rows gone, all in state 0 (Settled), or it is
// emptied (Emptied: a working copy of the changed records, which then holds
// no change).
enum class CopyAfterSave { Settled, Emptied };
void SaveGridEdits(std::int32_t subjectId, const std::string& jobType, CopyAfterSave after = CopyAfterSave::Settled);

// The record editor's save ("Edit"): every existing copy in the tree of an
// edited record (state 1) and of an inserted number the tree held (state 2)
// receives the editor's record; edited and inserted rows (states 1, 2, 3)
// become rows of the subject and of each of its ancestors, with a job-log
// entry for each subject whose count changed ("CHILD:" for the ancestors);
// deleted numbers leave the subject and the subjects below it as in the grid
// save. The copy then matches the subject again (as SaveGridEdits says).
void SaveRecordEdits(std::int32_t subjectId, const std::string& jobType,
                     CopyAfterSave after = CopyAfterSave::Settled);

}  // namespace velt::mgr
