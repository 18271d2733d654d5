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
// without stable inodes) gives the same file a new inode. Nor does it name
// one file for good, and a job number does not name one job: a backup put
// back in place rewinds the file's job numbers, and a file deleted and made
// again under its name mostly gets the freed inode back with its numbers
// starting again. What names one entry for good is its token, made at
// random when it is entered. So an inode of its own is only a question; the
// answer comes from what is certain:
//
// - a live agent holds the job's lock in the file the entry names, and that
//   file, where its name still leads to it, holds no other entry of the job
//   running: the job runs there now (a copy made or put in place while it
//   runs);
// - the record names this very entry (number, token, file and name) and
//   says that its end is in a file that is still under its name with its
//   identity, and that file is not this one (a save-as copy made mid-job,
//   whose original stored the job whole); or says that the job was given up
//   for this very file put in the place of its own (a copy renamed over the
//   file mid-job, which the agent told as "replaced"). A line whose file is
//   no longer at its path with its identity (the path holds this very file,
//   a backup restored over the original; another file; or nothing) says
//   nothing of this file;
// - the name the entry was entered under leads to another file that still
//   holds this very entry, running: that original stores its own job.
//
// Anything else is this file's own interrupted job (a kill -9 or a logout
// mid-job, the closed file moved or restored since, a backup taken mid-job
// restored over the file): it is stored. Where in doubt, a duplicate in a
// copy, never a loss.
//
// An entry of an earlier agent has no token: it is known by its number, file
// and name, as that agent recorded it, under the same conditions (its line's
// file still at its path with its identity; the original holding an entry
// of the same file and no token).
//
// The rule's remaining failure cases:
// 1. A copy opened by another user's agent or on another machine has no
//    record of the job's end there. The name the entry was entered under
//    decides, when it still holds the original with the entry running;
//    when the original has stored its job, or is out of reach, the copy
//    stores the job too: a duplicate in a copy.
// 2. The job's file moved or renamed since its end (a new inode or another
//    name), or out of reach (a share not mounted), when a copy made mid-job
//    is opened: the line no longer says anything, and the copy stores the
//    job too: a duplicate in a copy.
// 3. The job's file rewound in place after the job ended in it (an older
//    backup copied over it: the inode stays), then a copy taken mid-job
//    opened elsewhere: the line still finds the file at its path with its
//    identity, though it no longer holds the job, and the copy's hits of
//    the job go. It takes two restores of two backups; the record cannot
//    see into the file's past.
// 4. A file put in the place of the job's mid-job (the job given up for it)
//    and moved again (a new inode) before it is opened: it is no longer the
//    file the line names, and the part of the job it carries is stored and
//    told as recovered, though the agent said nothing more of the job would
//    be stored. The same for a file put in place under an earlier agent,
//    whose record does not say for which file the job was given up.
// 5. A copy that gets the inode its original had, the original gone from
//    the disk (a copy of a copy made after the original was deleted or moved
//    to another disk), is taken for the original: it stores the job, a
//    duplicate where the original lives on elsewhere.

#include "agent/engine/JobEntries.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velt::agent {

// The record of the jobs the agent ended or gave up, in the working folder;
// the newest kJobEndsKept records are kept.
inline constexpr const char* kJobEndsFileName = "jobends.sav";
inline constexpr std::size_t kJobEndsKept = 400;

// A new entry's own token: 128 random bits, in hexadecimal (without a source
// of randomness, the time to the nanosecond, the process and a count).
std::string NewEntryToken();

// Records that the job of `entry` (its number, token, file and name) has
// ended with its end in the file `fileId` under the name `path`: its entry
// marked ended there, or its hits stored there. Written whole to a new
// file, flushed to the disk and renamed over the old one. False when it
// cannot be written (the copy rule then keeps what it cannot tell).
bool RecordJobEnded(const entries::Entry& entry, const std::string& fileId, const std::string& path);
// Records that the job of `entry` was given up for the file `replacedBy`
// found under its name instead of its own (empty: none there).
bool RecordJobGivenUp(const entries::Entry& entry, const std::string& replacedBy);

// A line of the record of one entry.
struct RecordedLine {
    enum class Kind { Ended, GivenUp } kind = Kind::Ended;
    std::string fileId;  // Ended: the file its end is in; GivenUp: the file found in its place (empty: none)
    std::string path;    // Ended: that file's name
};
// The record's lines of the entry (its number, token, file and name); none
// when the record cannot be read.
std::optional<std::vector<RecordedLine>> RecordedLinesOf(const entries::Entry& entry);

// What the record says of a running entry read from `database`, the file
// `fileId`.
enum class RecordedEnd {
    Elsewhere,    // its end is in another file, still where the record says, or it was given up for this file
    NotRecorded,  // no line of it, or none that says anything of this file
    Unreadable,
};
RecordedEnd RecordedEndOf(const entries::Entry& entry, const std::string& database, const std::string& fileId);

// True when the two identities (DatabaseFileId) have one inode, whatever
// their devices (a device number may change from one mount to the next):
// not a comparison of two names (velt::db::sameFile).
bool SameInode(const std::string& fileId, const std::string& otherId);

// Where a running entry read from `database`, the file `fileId` (its
// DatabaseFileId now), comes from.
enum class EntryOrigin {
    ThisFile,  // this file's own job: stored as any job left running
    Copy,      // carried from the file its job ran in: taken out with its hits here
    Unclear,   // not to be told now (the record cannot be read): left as it is, hits kept
};
// `heldBy` (when given) gets, for a copy whose original under the entry's
// name still holds the job running (and stores it when opened), that name;
// empty otherwise.
EntryOrigin OriginOf(const entries::Entry& entry, const std::string& database, const std::string& fileId,
                     std::string* heldBy = nullptr);

// Takes a copy's entry out with the hits the copy carries of its job, in
// one unit: they are never taken for a job interrupted in this file. True
// when written.
bool DropCopiedEntry(const std::string& database, const entries::Entry& entry);

}  // namespace velt::agent
