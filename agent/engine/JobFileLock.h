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

// Takes the job's lock in `database` without waiting. False when another
// process (or another description) holds it, or no lock can be had on the
// file (it cannot be opened for writing).
bool LockJobInFile(const std::string& database, std::int32_t jobId);

// Gives the job's lock back; nothing when this process does not hold it.
void UnlockJobInFile(const std::string& database, std::int32_t jobId);

// The open descriptions of database files this process keeps (tests: that
// the files gone are closed).
int OpenJobLockFiles();

}  // namespace velt::agent
