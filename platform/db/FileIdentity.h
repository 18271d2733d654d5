#pragma once
// What makes two names one analysis file, and whether a file chosen by the
// user may be one that SQLite holds open in this process.
//
// A file has many names: a link to its folder, "dir/../dir/file", a bind
// mount or two mount points of one share. Every check that asks whether a
// request, a window or a job is about the file open now asks the file
// itself (device and inode) wherever both names lead to a file, and compares
// names only where one of them leads nowhere (the file was moved or
// removed since). None of these opens the file: closing a descriptor of a
// database file would drop the locks SQLite holds on it for this process.

#include <cstdint>
#include <filesystem>

namespace velt::db {

// Whether the two names name one file: by device and inode where both can
// be looked at, else by their absolute names with the links of the folders
// that exist resolved.
bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b);

// A number that names the file: equal for every name of one file while it
// exists (taken from its device and inode), and, for a name that leads to
// no file, taken from the name as sameFile compares it. Never 0.
std::uint64_t fileIdentity(const std::filesystem::path& file);

// Whether the file is a database's side file (its name ends in "-wal",
// "-shm" or "-journal" and the name without that ending is a file), or an
// SQLite database, asked by name first and then through SQLite's own file
// layer (readFileHead), never by a descriptor of our own. Links are
// followed. A file that cannot be looked at is not one.
bool isDatabaseOrSideFile(const std::filesystem::path& file);

}  // namespace velt::db
