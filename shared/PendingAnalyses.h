#pragma once
// The jobs whose staged hits wait in the analysis database for their
// analysis. A job is entered here, in the file, when it starts, before its
// first hit is staged, marked as running; its agent holds the job's lock in
// the file (agent/engine/JobFileLock.h) as long as it works on the job, and
// the lock goes with the agent however it ends. When the job ends the mark
// goes and its hits are analysed; the analysis that stores them removes the
// entry in the same unit of work. An entry left behind (the analysis gave
// up; the agent ended, was killed or the machine stopped during the job or
// its analysis) is analysed again by an agent at its start and before each
// job, whichever agent process staged the hits, once no live agent holds
// the job's lock; the clean-up of abandoned raw hits never removes the hits
// of an entered job, running or not. The search agent writes the entries,
// the data manager's analysis removes them. A database made before the
// table, or before its columns `running` and `entered_in`, gets them from
// the first entry the agent writes.
//
// A running entry names the file it was entered in (`entered_in`: device and
// inode). A copy of the file (saved under another name, put back, another
// tool's compaction) carries the entries of the jobs running when it was
// made, whose locks are in the file they began on, and whose hits and end
// are that file's: a pass never takes such an entry for one left running
// here; it takes it out with the hits the copy carries of its job, and
// tells the user so. The inode alone tells the files apart (a device number
// may change from one mount to the next).

namespace velt {

inline constexpr const char* kPendingAnalysisTable = "AgtPendingAnalysis";

// The job's quantities as the agent counted them and its description, which
// the analysis records in the job's row when it stores the hits; `running`
// 1 from the job's start until its agent ended it, NULL afterwards.
inline constexpr const char* kCreatePendingAnalysisTable =
    "CREATE TABLE IF NOT EXISTS AgtPendingAnalysis ("
    "job_id INTEGER PRIMARY KEY, estimated_qty INTEGER, collected_qty INTEGER, "
    "job_desc TEXT COLLATE NOCASE, reg_date TEXT, running INTEGER, entered_in TEXT)";
inline constexpr const char* kAddPendingRunningColumn = "ALTER TABLE AgtPendingAnalysis ADD COLUMN running INTEGER";
// The file a running entry was entered in, "device:inode"; NULL in the
// entries of older agents (taken as the file's own).
inline constexpr const char* kAddPendingEnteredInColumn =
    "ALTER TABLE AgtPendingAnalysis ADD COLUMN entered_in TEXT";

// The jobs that have started, one row each, kept: a reservation whose job
// has started never runs again, whatever became of the save of the
// reservations file that still lists it.
inline constexpr const char* kJobStartTable = "AgtJobStart";
inline constexpr const char* kCreateJobStartTable =
    "CREATE TABLE IF NOT EXISTS AgtJobStart (job_id INTEGER PRIMARY KEY, start_date TEXT)";

}  // namespace velt
