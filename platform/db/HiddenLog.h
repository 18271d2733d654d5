#pragma once
// What a handle that writes the analysis file does about a log hidden from
// the other programs. Internal to platform_db.
//
// A log of the file (its -wal or -shm) that the process holds open may no
// longer be the one under the log's name: removed beside the running
// program (a clean-up of "stray files", another program's last close once
// the process's locks were lost) or another put in its place
// (logHiddenFromOthers, DatabaseFiles.h). What a handle commits into such a
// log reaches no other program and is lost when it closes; copying it into
// the file (a checkpoint, or SQLite's own checkpoint as the file's last
// connection closes) would write over what the others committed since in
// the log under the name. So every handle of this layer that writes the
// file refuses to commit into such a log (DbError::Cause::LogHidden,
// kLogHiddenText, the unit rolled back) and closes without copying it:
// a Connection at its begin() and commit() (Connection.h), the handles of
// the compaction and of the clean-up of side files through GuardedHandle,
// the background checkpoints through their own look (BackgroundCheckpoint.h).

#include "platform/db/DbError.h"
#include "platform/db/SqliteUtil.h"

#include <filesystem>
#include <string_view>

namespace velt::db::detail {

// The refusal, in Korean (kLogHiddenText).
DbError logHiddenError();

// Closes `db`, a handle of `file` that may write it: where the log it holds
// is hidden from the others, without copying that log into the file.
void closeKeepingOthersCommits(sqlite3* db, const std::filesystem::path& file) noexcept;

// A handle of this layer that writes the file outside a Connection (the
// compaction, the clean-up of side files). Opened on a log hidden from the
// others it is refused at once (it would read one log with another's index
// and take a sound file for damaged); every commit it makes is looked at
// first and refused so (SQLite's commit hook turns it into a rollback); it
// closes as closeKeepingOthersCommits.
class GuardedHandle {
public:
    // Takes `db`, a handle of `file` that has read nothing yet. Throws the
    // refusal when the process holds a log of the file hidden from others.
    GuardedHandle(DbPtr db, std::filesystem::path file);
    ~GuardedHandle();
    GuardedHandle(const GuardedHandle&) = delete;
    GuardedHandle& operator=(const GuardedHandle&) = delete;

    sqlite3* get() const noexcept { return m_db; }
    // Runs a statement without parameters, as detail::exec: a commit
    // refused for the log throws the refusal.
    void exec(std::string_view sql);

private:
    static int beforeCommit(void* self);

    sqlite3* m_db;
    std::filesystem::path m_file;
    bool m_refused = false;
};

}  // namespace velt::db::detail
