#pragma once
// Compaction of the analysis database file, the work of the three
// compaction methods of VeltAgentMgr. The search agent calls CompactDB once
// before it exits, from a short thread of its own, after the main program
// has shut down.
//
// All three compact the file in place, inside the database (SQLite's
// VACUUM, platform/db/Compaction.h): the file is rewritten in one write
// transaction, so a failure leaves it as it was, and other programs and this
// thread's own connections may keep it open. Their writers wait for the lock
// and then write into the compacted file: nothing they commit is lost (this
// thread's connections must not be inside a transaction then). A
// compaction that does not get the lock within the busy wait (another program
// writes for longer) fails with a description saying so and changes nothing.
// A "__" copy that the earlier copy-and-rename compaction left beside the
// file goes at the next compaction.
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
