#pragma once
// The end of the road of one search job: the job's raw hits become patents
// of its subject. They are staged in ApplMainAgt (the connection's private
// one), cleaned and marked (rows
// without number and in-batch duplicates go; duplicates are reported to the
// main program's Error pane), counted into the job's ArcJobLog row,
// normalised and given their expiry years, resolved against the stored
// records by the duplicate policy, written over every copy in the subject's
// tree and into the subject and its ancestors with their job-log entries.
//
// The work on the job's hits alone (reading them in one snapshot, staging
// and normalising them) happens first, in a staging table private to the
// connection and without the write lock, so that other programs' writers
// (the agent storing its next job's hits) are not held up by it. Everything
// that reads or writes the shared tables is then all or nothing, in one
// write transaction: a reader in another program or thread sees the job
// either not stored or stored whole, and the raw hits that were staged are
// deleted only with the job's success (a hit that arrived after the
// snapshot stays for a later analysis). A failure leaves the database as it
// was, so the job can be analysed again. Runs on the caller's thread and its
// own shared connection.

#include <cstdint>
#include <string>

namespace velt::mgr::intake {

// Status 1 with "Succeed in AnalyseRawData" in appMsg when the hits were
// stored; -1 with appMsg as passed when the job has no raw hits (the staging
// table is emptied and the hits of jobs more than 20 below it are dropped,
// but for those of jobs waiting for their analysis, shared/PendingAnalyses.h);
// with either the job's own entry among those goes, and with 1 the
// description that entry holds becomes the job's;
// 2 with "Error in AnalyseRawData", a line feed and the reason on a database
// error or when the job or its subject no longer exists. The main program is
// told of in-batch duplicates (WM_VELT_MAIN_OUTPUT_TEXT with MessageTable
// row 0) after the commit. (The method's three arguments after the job id
// are neither read nor changed, so they do not come this far.)
std::int16_t AnalyseRawData(std::string& appMsg, std::int32_t jobId);

// The job's analysis without the method's frame; throws on a failure. -1
// when the job had no raw hits, else 1.
std::int16_t AnalyseJob(std::int32_t jobId);

}  // namespace velt::mgr::intake
