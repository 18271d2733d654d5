#pragma once
// The pass over a finished job's staged rows (ApplMainAgt) between the
// duplicate marking and the duplicate policy: applicant countries and IPC
// codes to their normal forms, the two citation lists joined into
// `citations`, and the expiry year of each right into `valid_thru`. Only
// search-job rows get it; merged and imported rows keep what they bring.
// Runs on the thread's shared connection inside the caller's transaction;
// throws on a failure.

#include <string>

namespace velt::mgr::intake {

// The joined citation lists: the US list alone when the other list is
// blank, else both with "|" between them.
std::string joinedCitations(const std::string& citationsUs, const std::string& citationsOther);

// Reads every staged row, then writes its normalised values (each trimmed,
// a blank one NULL) into that row. Each row gets the values of its own
// fields, also before the batch's duplicates are removed.
void NormaliseStagedRows();

}  // namespace velt::mgr::intake
