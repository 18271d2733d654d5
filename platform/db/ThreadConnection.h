#pragma once
#include "platform/db/Connection.h"

#include <filesystem>

namespace velt::db {

// One connection per thread and database file, for module state that lives
// per calling thread (the data manager keeps its connection in thread_local
// state, and the agent calls it from several threads).
//
// threadConnection() gives the calling thread's connection to `file`, opening
// it on first use; later calls on the same thread with the same file (by its
// absolute, normalised path) return the same object. The reference stays
// valid until closeThreadConnection() for that file or the thread ends, which
// closes every connection the thread opened. Never hand the reference to
// another thread. Throws DbError when the file cannot be opened; nothing is
// cached then, so a later call tries again.
Connection& threadConnection(const std::filesystem::path& file, OpenMode mode = OpenMode::CreateIfMissing);

// Closes the calling thread's connection to `file` (before the file is
// replaced or deleted). Returns whether there was one. References obtained
// earlier become dangling, so a connection still in use (Connection::inUse:
// a busy retry or a row stream of this thread is working with it) is not
// closed: DbError says so and the connection stays open.
bool closeThreadConnection(const std::filesystem::path& file);

// Closes all connections of the calling thread; when one of them is in use,
// closes none and throws DbError.
void closeThreadConnections();

}  // namespace velt::db
