#pragma once
// Compaction of the analysis database file, the work of the three
// compaction methods of VeltAgentMgr. The search agent calls CompactDB once
// before it exits, from a short thread of its own, after the main program
// has shut down.
//
// All three compact the file in place, inside the database (SQLite's
// VACUUM, platform/db/Compaction.h), where no other process has the file
// open as far as this machine can tell (its locks on the file or its
// "-shm"; compactDatabaseUnlessOpenElsewhere): otherwise they do nothing and
// say nothing, and a later end compacts the file. The file is rewritten in
// one write transaction, so a failure leaves it as it was, and this
// thread's own connections may keep it open (outside a transaction). A
// program that opens the file meanwhile waits for the lock and then writes
// into the compacted file: nothing it commits is lost. A compaction that
// does not get the lock within the busy wait fails with a description
// saying so and changes nothing.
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
