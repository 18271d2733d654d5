#pragma once
// The lock of a job in the analysis database file: it tells every agent
// process that a live agent works on the job (downloads it, ends it,
// analyses it), and it goes with that agent however the agent ends (its
// end, kill -9, a crash, the machine stopping), so that a job left running
// in the file by an agent that is gone is told apart from a job a live
// agent runs.
//
// The lock is a record lock of an open file description (Linux's OFD
// locks) on one byte of the database file per job, far beyond the bytes
// SQLite locks; it conflicts with the same byte's lock of any other open
// file description, of this process or another, on this machine or, where
// the file system passes locks on, another. Each process keeps one
// description per database file open (closed only once the file is gone):
// closing a descriptor of a file drops every record lock of the classic
// kind that the process holds on it, SQLite's own among them. Within one
// process the caller keeps jobs apart itself (the adapter's claims): a
// second lock of the same byte through the same description succeeds.

#include <cstdint>
#include <string>

namespace velt::agent {

// Why LockJobInFile gave no lock.
enum class JobLockFailure {
    None,
    Held,          // another process (or another description) holds it
    NoFile,        // no file under the name
    CannotWrite,   // the file cannot be opened for writing (this user may only read it, read-only media)
    NotSupported,  // the file system keeps no such locks
};

// The device and inode of the file under the name, as "dev:ino"; empty when
// there is none.
std::string DatabaseFileId(const std::string& database);

// Takes the job's lock in `database` without waiting. False when it cannot
// be had, `why` (when given) saying why; `lockedFileId` (when given) gets
// the DatabaseFileId of the file whose description holds the lock.
bool LockJobInFile(const std::string& database, std::int32_t jobId, JobLockFailure* why = nullptr,
                   std::string* lockedFileId = nullptr);

// For a job whose lock this process took in `database`: true when the file
// under that name is no longer the file that holds the lock, that is,
// another file has taken the name since (a copy put back, another tool's
// compaction into a new file), no file is there, or the lock went with its
// file's description (closed once the file was gone). False while the name
// leads to the file whose description holds the lock.
bool JobLockFileReplaced(const std::string& database, std::int32_t jobId);

// True when some open description on this machine (of any process, this
// one's included) holds the job's lock in the file `fileId` names
// (DatabaseFileId), wherever that file is now, in a folder or no longer in
// any: a live agent works on that job in that file. Read from the kernel's
// list of locks (/proc/locks), never by opening the file. False when the
// list cannot be read.
bool JobLockHeldInFile(const std::string& fileId, std::int32_t jobId);

// Gives the job's lock back; nothing when this process does not hold it.
void UnlockJobInFile(const std::string& database, std::int32_t jobId);

// The open descriptions of database files this process keeps (tests: that
// the files gone are closed).
int OpenJobLockFiles();

namespace testing {

// For tests: from now on the locks fail as on a file system that keeps no
// record locks (the system's answer `error`, ENOLCK say); 0 ends it.
void SetLockError(int error);

}  // namespace testing

}  // namespace velt::agent
