#pragma once
#include <chrono>
#include <filesystem>
#include <functional>

namespace velt::db {

// Compaction of a database file: SQLite's VACUUM INTO writes a compacted copy
// to a temporary file in the same folder (the target's name with "__"
// appended), the copy is verified (it opens, PRAGMA integrity_check answers
// "ok", and it has the same schema and the same number of rows in every table
// as the source), and only then is it renamed over the target, which replaces
// the target in one step. A temporary file left by a crashed run is removed
// first. On any failure the temporary file is removed, the target is left as
// it was and DbError is thrown.
//
// Running on the caller's thread; it may take long for a big file.

// How long compactDatabase() waits for other connections to let go of the
// file before it refuses.
inline constexpr std::chrono::milliseconds kCompactionSoleAccessWait{3000};

// Compacts `file` in place. It needs sole access: the caller must first close
// every connection to the file, in this and in other processes (for this
// thread's cached connection: closeThreadConnection()). A connection that is
// still open is detected and the call fails with DbError (the file stays
// untouched). A connection opened while the compaction runs is not detected,
// and it would keep working on the replaced file, so callers must keep other
// programs away (the search agent compacts after the main program has shut
// down and no job runs).
//
// The file's committed WAL content is checkpointed into it first and the WAL
// is removed, so the renamed copy never meets a WAL journal of the old file.
// The compacted file keeps the source's journal mode.
// Throws DbError when the file does not exist, is in use, is not a database,
// or cannot be copied, verified or replaced.
void compactDatabase(const std::filesystem::path& file);

// Writes a compacted, verified copy of `source` to `destination`, which must
// not exist yet (DbError otherwise). The source stays where it is and may be
// in use: readers go on, writers wait (busy timeout) while the copy is made,
// so the copy is one consistent state of the source. This is the safe way to
// copy a live database in WAL mode, where a plain file copy can miss committed
// transactions that are still in the WAL. When destination names the source
// itself, this is compactDatabase(source).
void compactDatabaseTo(const std::filesystem::path& source, const std::filesystem::path& destination);

// For tests only: called at each step with the temporary file; a hook that
// throws makes that step fail. Not thread-safe; pass {} to remove it.
enum class CompactionStep {
    Copied,        // VACUUM INTO has written the temporary file
    Verified,      // the temporary file passed the checks
    BeforeRename,  // the source connections are closed; next is the rename
};
using CompactionHook = std::function<void(CompactionStep, const std::filesystem::path& tempFile)>;
void setCompactionHook(CompactionHook hook);

}  // namespace velt::db
