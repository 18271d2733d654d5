#pragma once
// The log beside a shared file as a reader of another user meets it: the
// -wal and -shm are its owner's, and the reader may only read them.
//
// Run by another user than root, the tests' reader is a program of this
// same user (its folder refused through what decides it, DatabaseFiles.h),
// to whom the owner's side files would be open for writing: the reader
// would open the log for writing, and SQLite writes its read marks into an
// index it may write even on a read-only connection. Their mode is then
// made read-only, which stops this user as another user's files stop the
// reader; the owner goes on writing them through what it has open. No mode
// stops root: run as root, the reader is another user, or the test skips
// (VELT_SKIP_IF_ROOT_WITHOUT_ANOTHER_USER()).
#include "platform/db/DatabaseFiles.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace velt::db::test {

namespace ownerslog {

inline void setMode(const std::filesystem::path& file, std::filesystem::perms mode) {
    if (::geteuid() == 0) return;
    for (const char* side : {"-wal", "-shm"}) {
        std::error_code absent;
        std::filesystem::permissions(databaseSideFile(file, side), mode, absent);
    }
}

}  // namespace ownerslog

// The owner's side files of `file` (those there now) only for reading.
inline void keepReaderOutOfOwnersLog(const std::filesystem::path& file) {
    ownerslog::setMode(file, std::filesystem::perms(0444));
}

// Writable again, for the owner's user opening the file anew.
inline void giveOwnerItsLogBack(const std::filesystem::path& file) {
    ownerslog::setMode(file, std::filesystem::perms(0644));
}

}  // namespace velt::db::test
