#include "platform/db/ClosingHandle.h"

#include "platform/db/BackgroundCheckpoint.h"
#include "platform/db/FileWatch.h"
#include "platform/db/HiddenLog.h"
#include "platform/db/StatementCache.h"

namespace velt::db::detail {

void closeConnectionHandle(sqlite3* db, const std::filesystem::path& file,
                           std::unique_ptr<BackgroundCheckpointer> checkpointer, bool mayWrite) noexcept {
    if (!db) return;
    forgetStatements(db);
    sqlite3_update_hook(db, nullptr, nullptr);
    // The worker's own connection goes first: closing as the file's last
    // connection then folds the log into the file.
    if (checkpointer) {
        sqlite3_wal_hook(db, nullptr, nullptr);
        checkpointer->stop();
        checkpointer.reset();
    }
    unwatchHandle(db);
    // A log removed (or replaced) beside the running program is seen by
    // no other: folding it into the file as the last connection closes
    // would write over what others committed since in the log under the
    // name. Its commits are lost either way; the others' are kept.
    if (mayWrite)
        closeKeepingOthersCommits(db, file);
    else
        sqlite3_close_v2(db);
}

}  // namespace velt::db::detail
