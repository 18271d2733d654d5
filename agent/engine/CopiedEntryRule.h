#pragma once
// Whether a running entry of the analysis file (shared/PendingAnalyses.h)
// is a copy's, carried from the file its job ran in, or the file's own job
// left running by an agent that is gone; and the record of the jobs the
// agent ended or gave up, kept outside the analysis file, that the decision
// reads.
//
// A file's identity here is its device and inode as the job's lock saw it
// when the job was entered (DatabaseFileId, "device:inode", the entry's
// `entered_in`); two identities name the same file when their inodes are
// equal (a device number may change from one mount to the next). It tells
// apart two files that exist at the same time (the file under the name and
// the one the job's lock is in); it never tells whether a file is a copy:
// every ordinary move or restore of a closed file (a move to another disk,
// rsync, a file manager's paste, a sync client, a backup's restore, a share
// without stable inodes) gives the same file a new inode. So an inode of its
// own is only a question; the answer comes from what is certain:
//
// - a live agent holds the job's lock in the file the entry names: the job
//   runs there now (a copy made or put in place while it runs);
// - the record says the job ended, or was given up, in the file the entry
//   names: it went on and ended in its own file under a live agent (a
//   save-as copy made mid-job, whose original stored the job whole; a copy
//   renamed over the file mid-job, which the agent told as "replaced" and
//   gave the job up for);
// - the name the entry was entered under leads to another file that still
//   holds that job's running entry from the same file: that original stores
//   its own job.
//
// Anything else is this file's own interrupted job (a kill -9 or a logout
// mid-job, the closed file moved or restored since): it is stored.
//
// The rule's own failure case: a copy opened by another user's agent or on
// another machine has no record of the job's end there. Then the name the
// entry was entered under decides, when it still holds the original with its
// entry. When the original has stored its job or is out of reach as well,
// the copy stores the job too: a duplicate in a copy, never a loss.

#include "agent/engine/JobEntries.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace velt::agent {

// The record of the jobs the agent ended or gave up, in the working folder;
// the newest kJobEndsKept records are kept.
inline constexpr const char* kJobEndsFileName = "jobends.sav";
inline constexpr std::size_t kJobEndsKept = 400;

// Records that the job entered in the file `enteredIn` under the name
// `enteredPath` has ended or was given up: its end is in its file (or it was
// given up for a file put in its place). Written whole to a new file,
// flushed to the disk and renamed over the old one. False when it cannot be
// written (the copy rule then keeps what it cannot tell).
bool RecordJobEnd(std::int32_t jobId, const std::string& enteredIn, const std::string& enteredPath);

// What the record says of a job.
enum class RecordedEnd { Ended, NotRecorded, Unreadable };
RecordedEnd RecordedEndOf(std::int32_t jobId, const std::string& enteredIn, const std::string& enteredPath);

// True when the two identities name the same file (their inodes are equal).
bool SameFile(const std::string& fileId, const std::string& otherId);

// Where a running entry read from `database`, the file `fileId` (its
// DatabaseFileId now), comes from.
enum class EntryOrigin {
    ThisFile,  // this file's own job: stored as any job left running
    Copy,      // carried from the file its job ran in: taken out with its hits here
    Unclear,   // not to be told now (the record cannot be read): left as it is, hits kept
};
EntryOrigin OriginOf(const entries::Entry& entry, const std::string& database, const std::string& fileId);

// Takes a copy's entry out with the hits the copy carries of its job, in
// one unit: they are never taken for a job interrupted in this file. True
// when written.
bool DropCopiedEntry(const std::string& database, const entries::Entry& entry);

}  // namespace velt::agent
