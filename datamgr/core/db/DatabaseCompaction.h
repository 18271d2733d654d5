#pragma once
// Compaction of the analysis database file, the work of the three
// compaction methods of VeltAgentMgr. The search agent calls CompactDB once
// before it exits, from a short thread of its own, after the main program
// has shut down.
//
// The file is compacted in place through a verified copy that replaces it by
// an atomic rename only when it is complete (platform/db/Compaction.h): a
// failure leaves the original untouched, and a temporary file left by a
// crashed run is removed first. Compaction needs sole access: the calling
// thread's own connections to the file (its cached connection and the data
// manager's shared connections) are closed first, and the shared ones open
// again on the thread's next call that needs the database. A connection of
// another thread or program makes the call fail.
//
// The password is the connect text of the legacy engine (";pwd=..."): SQLite
// files have none, so it is accepted and not used, and nothing shows it.
// Errors raise (velt::db::DbError): the methods have no status, and the COM
// call reports failure with the description.

#include <string>

namespace velt::mgr {

void CompactDB(const std::string& sourcePath, const std::string& password);
void CompactAccessDB(const std::string& sourcePath, const std::string& password);
void CompactMyDB(const std::string& sourcePath, const std::string& password);

}  // namespace velt::mgr
