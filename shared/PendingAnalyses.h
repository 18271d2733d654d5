#pragma once
// The jobs whose staged hits wait in the analysis database for their
// analysis: a finished job is entered here, in the file, before its hits are
// analysed, and the analysis that stores them removes the entry in the same
// unit of work. An entry left behind (the analysis gave up, the agent ended
// or the machine stopped before it was done) is analysed again by the agent
// at its start and before each job, whichever agent process staged the hits;
// the clean-up of abandoned raw hits never removes the hits of an entered
// job. The search agent writes the entries, the data manager's analysis
// removes them. A database made before the table existed gets it from the
// first entry written.

namespace velt {

inline constexpr const char* kPendingAnalysisTable = "AgtPendingAnalysis";

// The job's quantities as the agent counted them and its description, which
// the analysis records in the job's row when it stores the hits.
inline constexpr const char* kCreatePendingAnalysisTable =
    "CREATE TABLE IF NOT EXISTS AgtPendingAnalysis ("
    "job_id INTEGER PRIMARY KEY, estimated_qty INTEGER, collected_qty INTEGER, "
    "job_desc TEXT COLLATE NOCASE, reg_date TEXT)";

}  // namespace velt
