#pragma once
#include <chrono>
#include <filesystem>
#include <functional>
#include <vector>

namespace velt::db {

// Compaction of a database file.
//
// In place, the file is compacted by SQLite's own VACUUM: the database is
// rewritten inside one write transaction, atomic through its journal, so a
// crash or a failure leaves it as it was. Other programs may keep the file
// open: their readers go on, their writers wait for the lock (busy timeout)
// and then write into the compacted database, so nothing they commit is lost.
// The compaction never renames another file over the database.
//
// A copy under a new name (compactDatabaseTo) is one state of the file,
// compacted into a temporary file, verified against that same state and
// only then given the new name.
//
// Both run on the caller's thread; they may take long for a big file.

// Compacts `file` in place. The write lock is awaited up to `lockWait`; a
// compaction that does not get it in that time (another program writes for
// longer) throws DbError (isBusy()) saying so, and the file stays as it was.
// The caller's own connections may stay open, outside a transaction. In WAL
// mode the rewritten pages are checkpointed into the file at once when no
// reader holds an older state; otherwise the file shrinks at a later
// checkpoint. A temporary copy that an earlier way of compacting left beside
// the file (its name with "__" appended) is removed after the compaction.
// Throws DbError when the file does not exist, is not a database or cannot
// be rewritten (a full disk: isDiskFull()); before it is opened (isReadOnly(),
// readOnlySentenceFor()) when it lies on read-only media or this user may
// not write it or make its log beside it (logCannotBeMadeBeside()), so that
// no side file of this user is left beside another's file; and,
// changing nothing, when this process holds a log of the file that was
// removed or replaced beside it (DbError::Cause::LogHidden, HiddenLog.h).
void compactDatabase(const std::filesystem::path& file,
                     std::chrono::milliseconds lockWait = std::chrono::milliseconds(30000));

// Writes a compacted, verified copy of `source` to `destination`, which must
// not exist yet (DbError otherwise). The source is only read, so a file this
// user may read and not write (a share, read-only media) is copied too; it
// stays as it is and may be in use: its readers and, for a file with a log,
// its writers go on while the copy is made (writers of a file with a rollback
// journal wait), and the copy is one consistent state of the source, however
// often another program commits meanwhile. This is the safe way to copy a
// live database in WAL mode, where a plain file copy can miss committed
// transactions that are still in the WAL. Within one read transaction of
// the source, its schema and the number of rows of every table are read
// and its pages are copied as they are into a page copy (a file named
// "<destination's name>.<digits>__pages", for this user alone) in the first
// of the temporary folder, the source's folder and the destination's folder
// that has room for it; that copy is compacted (VACUUM INTO) under the
// destination's name with "__" appended, losing its own name as the
// compaction begins, and removed; the compacted copy is verified (it
// opens, PRAGMA integrity_check answers "ok", and it has the schema and the
// row counts read in that transaction) and then given the destination's
// name. The destination's folder thus needs the room of the compacted copy
// (about the pages the source uses) and a little more for a moment. Where
// it has not that room, or no folder has the room of the page copy, DbError
// (isDiskFull()) says in Korean how much is needed before anything is
// written. What interrupted save-as runs left in those folders goes first
// (removeInterruptedSaveAs). A destination named as a save-as's own files
// (ending in "__" or "__pages", or those with "-journal", "-wal" or "-shm")
// is refused. On any failure no file of the copy is left and DbError is
// thrown, in Korean where it is this layer's own (a copy that is not whole,
// a file error, no room). When destination names the source itself, this
// is compactDatabase(source).
void compactDatabaseTo(const std::filesystem::path& source, const std::filesystem::path& destination);

// Removes what save-as runs of any program that were interrupted (killed,
// the session ended) left in each of `folders` and in the temporary folder:
// files named as a save-as's own (above) that are databases or empty and
// that no save-as under way holds, with their side files. `keep` stays
// whatever its name (the file the programs have open). A save-as holds its
// files by a lock that ends with its process, so one under way in another
// program is left alone. Never fails: a file that cannot be removed stays.
void removeInterruptedSaveAs(const std::vector<std::filesystem::path>& folders, const std::filesystem::path& keep = {});

// For tests only: called at each step of compactDatabaseTo() with the
// temporary file; a hook that throws makes that step fail. Not thread-safe;
// pass {} to remove it.
enum class CompactionStep {
    PagesCopied,   // the page copy of one state is made (its file is given); nothing is compacted yet
    Copied,        // the compacted copy is written to the temporary file
    Verified,      // the temporary file passed the checks
    BeforeRename,  // the source connections are closed; next is giving the copy its name
};
using CompactionHook = std::function<void(CompactionStep, const std::filesystem::path& tempFile)>;
void setCompactionHook(CompactionHook hook);

}  // namespace velt::db
