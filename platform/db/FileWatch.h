#pragma once
// What a read-only connection that reads its file "as it is" watches of the
// file, to notice that another program changed it. Internal to platform_db.
//
// A file whose log's side files this user cannot make (a folder the user
// may not write, read-only media, a file the user may only read) and beside
// which no log with an index lies is opened "immutable": SQLite then reads
// it without locks and keeps what it read, taking for granted that the file
// never changes. Another user's program that may write the file (its owner,
// on a share read-only for this user only, or a mount written elsewhere)
// can still change it. Such a connection looks at the file before each read
// it starts and after each statement: its size, modification time, device
// and inode, its header (the change counter and the rest of the first 100
// bytes, read through the connection's own open file) and the -wal and -shm
// beside it. No file is opened or closed for the look: closing a file of the
// database would drop the locks SQLite holds on it for other connections of
// the process.

#include "platform/db/DbError.h"

#include <sqlite3.h>

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

namespace velt::db::detail {

struct FileLook {
    bool present = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modifiedNs = 0;
    bool headerRead = false;
    std::array<unsigned char, 100> header{};
    bool log = false;
    off_t logSize = 0;
    bool index = false;

    bool operator==(const FileLook& o) const;
    bool operator!=(const FileLook& o) const { return !(*this == o); }
};

// The file as it is now. With `db`, the header is read through the file
// that handle has open; without one, it is left out (and so compares equal
// to any header only against another look without one).
FileLook lookAt(const std::filesystem::path& file, sqlite3* db);

// The look taken when a handle opened the file as it is, so that an error
// SQLite raises on the handle can tell whether the file changed under it
// (a page of a changed file read as damage): see fileChangedUnder.
void watchHandle(sqlite3* db, const std::filesystem::path& file, const FileLook& look);
void unwatchHandle(sqlite3* db) noexcept;
// True when `db` reads its file as it is and the file no longer looks as it
// did when the handle opened it; the file's name then in `file`.
bool fileChangedUnder(sqlite3* db, std::filesystem::path& file);

// The errors of such files, in Korean (DbError::Cause): the file changed by
// another program in the middle of a request; a log with commits beside it
// that cannot be read here; a rollback journal beside it that a unit left
// when its program ended in the middle (a hot journal): the file holds
// pages of that unit, which only a user who may write the file can roll
// back (DbError::isLogUnreadable() too, as nothing mends it here).
DbError changedElsewhereError(const std::filesystem::path& file);
DbError logUnreadableError(const std::filesystem::path& file);
DbError unfinishedUnitError(const std::filesystem::path& file);

}  // namespace velt::db::detail
