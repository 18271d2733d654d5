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
// table, or before its columns `running`, `entered_in`, `entered_path` and
// `entry_token`, gets them from the first entry the agent writes.
//
// A running entry names the file it was entered in (`entered_in`: device and
// inode, see agent/engine/CopiedEntryRule.h for what that identity means),
// the name it was entered under (`entered_path`) and itself (`entry_token`,
// made anew for each entry: job numbers and inodes come back, a token does
// not). A copy of the file (saved under another name, put in its place,
// another tool's compaction) carries the entries of the jobs running when
// it was made; so does the file itself once moved to another disk, synced,
// restored or pasted, which gives it a new inode too. A pass takes a running
// entry of another inode for a copy's (and takes it out with the hits the
// copy carries of its job, telling the user so) only on certain grounds: a
// live agent still holds that job's lock in the file the entry names; the
// agent's record of the jobs it ended or gave up (kept outside the file)
// names that very entry and its file is still where the record says (or it
// was given up for this very file); or the name the entry was entered under
// leads to another file that still holds that entry, running. Otherwise the
// entry is this file's own job, left running, and is stored as one; where it
// cannot be told (the record cannot be read) its hits are kept and the user
// told.

namespace velt {

inline constexpr const char* kPendingAnalysisTable = "AgtPendingAnalysis";

// The job's quantities as the agent counted them and its description, which
// the analysis records in the job's row when it stores the hits; `running`
// 1 from the job's start until its agent ended it, NULL afterwards.
inline constexpr const char* kCreatePendingAnalysisTable =
    "CREATE TABLE IF NOT EXISTS AgtPendingAnalysis ("
    "job_id INTEGER PRIMARY KEY, estimated_qty INTEGER, collected_qty INTEGER, "
    "job_desc TEXT COLLATE NOCASE, reg_date TEXT, running INTEGER, entered_in TEXT, entered_path TEXT, "
    "entry_token TEXT)";
inline constexpr const char* kAddPendingRunningColumn = "ALTER TABLE AgtPendingAnalysis ADD COLUMN running INTEGER";
// The file a running entry was entered in, "device:inode"; NULL in the
// entries of older agents (taken as the file's own).
inline constexpr const char* kAddPendingEnteredInColumn =
    "ALTER TABLE AgtPendingAnalysis ADD COLUMN entered_in TEXT";
// The name a running entry was entered under (the file's path as the agent
// knew it); NULL in the entries of older agents.
inline constexpr const char* kAddPendingEnteredPathColumn =
    "ALTER TABLE AgtPendingAnalysis ADD COLUMN entered_path TEXT";
// The running entry's own token, random, made when it was entered; NULL in
// the entries of older agents.
inline constexpr const char* kAddPendingEntryTokenColumn =
    "ALTER TABLE AgtPendingAnalysis ADD COLUMN entry_token TEXT";

// The jobs that have started, one row each, kept: a reservation whose job
// has started never runs again, whatever became of the save of the
// reservations file that still lists it.
inline constexpr const char* kJobStartTable = "AgtJobStart";
inline constexpr const char* kCreateJobStartTable =
    "CREATE TABLE IF NOT EXISTS AgtJobStart (job_id INTEGER PRIMARY KEY, start_date TEXT)";

}  // namespace velt
