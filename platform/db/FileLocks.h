#pragma once
// Who has a file open, as far as this machine can tell: the kernel's list of
// record and whole-file locks (/proc/locks), read by the file's device and
// inode. The file is never opened here: closing a descriptor of a database
// file would drop the locks SQLite holds on it for this process.
//
// SQLite's connections to a file in WAL mode hold a lock on its "-shm" for
// as long as they are open, and every connection holds one on the file
// while it reads or writes; a connection to a file with a rollback journal
// holds none between its transactions and is not seen. Files on a share
// are seen only where this machine holds their locks.

#include <sys/types.h>

#include <filesystem>
#include <optional>

namespace velt::db {

// Whether a process other than this one holds or waits for a lock of any
// kind on `database` or on its "-shm": another program has it open. True
// also when the list cannot be read (nothing can be told); false when there
// is no file under the name. Locks of this process (its own connections, the
// locks of open descriptions it holds) do not count.
bool openInAnotherProcess(const std::filesystem::path& database);

namespace detail {

// Whether any process, this one included, holds or waits for a lock on the
// file of that device and inode (as stat gives them for `name`, a name of
// it); nothing when the list cannot be read.
std::optional<bool> lockedByAnyProcess(const std::filesystem::path& name, dev_t device, ino_t inode);

}  // namespace detail

}  // namespace velt::db
