#pragma once
// How a connection lets its handle go (Connection::close, and the old
// handle of a file opened again). Internal to platform_db.

#include <sqlite3.h>

#include <filesystem>
#include <memory>

namespace velt::db::detail {

class BackgroundCheckpointer;

// Closes `db`, a connection's handle of `file`: its kept statements are
// finalized (left open they would keep the file open after the close) and
// its hooks removed; a read-write connection's checkpointer is stopped
// first, its running checkpoint interrupted (which leaves the file sound)
// and its thread ended, so that closing as the file's last connection
// then folds the log into the file as before; a file read as it is stops
// being watched. A handle that may write (`mayWrite`) closes without
// folding a log hidden from the other programs (HiddenLog.h).
void closeConnectionHandle(sqlite3* db, const std::filesystem::path& file,
                           std::unique_ptr<BackgroundCheckpointer> checkpointer, bool mayWrite) noexcept;

}  // namespace velt::db::detail
