#pragma once
// How a connection that may only read reads its file, by the state the
// file's owner keeps it in (Connection.h: read-only connections). Internal
// to platform_db.
//
// Where the owner's log and its index (-wal, -shm) lie beside the file, or
// can be made there, SQLite reads the file through them, as any reader, and
// sees every commit of the owner. Where nothing can be made beside the file
// (a folder or file this user may not write, read-only media):
// - without a log, or with an empty one, the file is read "as it is"
//   (immutable: no locks, no index) and watched (FileWatch.h);
// - an owner that writes it with a rollback journal (its header says so,
//   or a journal lies beside it) writes a unit's pages into the file
//   before its commit: the file is read with the locks SQLite takes, which
//   wait for the owner's commit, and a journal left by an owner that ended
//   in the middle fails every read (hot, DbError isLogUnreadable());
// - a log with commits and no index cannot be read here at all (DbError
//   isLogUnreadable(), in Korean).
// Reading a file in WAL mode where the side files can be made makes them;
// they go again when the reader closes (removeSideFilesOfReading).

#include "platform/db/FileWatch.h"
#include "platform/db/SqliteUtil.h"

#include <chrono>
#include <filesystem>
#include <optional>

namespace velt::db::detail {

// What a connection that reads its file without an index watches of it:
// the file as it was when opened as it is, or, read with locks, as it was
// when opened (only a change of how it is to be read then opens it again).
struct ReadWatch {
    FileLook look;
    bool locked = false;
};

// A handle of the file opened for reading only, the way the owner's state
// asks, with the busy wait, the Jet functions, the list items and the
// identity sums of every connection; `watch` for a file read as it is or
// with locks.
struct ReadingHandle {
    DbPtr db;
    std::optional<ReadWatch> watch;
};

// Opens `file` for reading only; `nothingBeside` when no side file can or
// may be made beside it (Connection.cpp decides). The owner's program may
// open or close the file, making or removing its side files, meanwhile: an
// open that fails while they changed is tried again. Throws DbError.
ReadingHandle openForReading(const std::filesystem::path& file, bool nothingBeside,
                             std::chrono::milliseconds busyTimeout);

// Whether a file beside which nothing can be made is to be read with the
// locks SQLite takes rather than as it is: its owner writes it with a
// rollback journal (the header's format versions say so, 1 where WAL is 2),
// or a journal lies beside it, or the log and its index lie beside it (read
// through them). `look` has the header read.
bool readWithLocks(const std::filesystem::path& file, const FileLook& look);

// Whether opening `file` for reading makes its -wal and -shm (a file in WAL
// mode with nothing beside it yet, where they can be made): they are to go
// again when the connection closes.
bool readingMakesSideFiles(const std::filesystem::path& file, bool nothingBeside);

// Removes the -wal and -shm that reading the file made, when no other
// connection uses the file (below).
void removeSideFilesOfReading(const std::filesystem::path& file);

// What a connection opened again on its file keeps of its old handle: its
// private (TEMP) tables with their rows and its page cache sizes.
struct KeptState {
    bool privateTables = false;
    std::optional<long long> mainCache;
    std::optional<long long> tempCache;
};
KeptState keptStateOf(sqlite3* old);
// Gives `fresh` what `old` had. Throws DbError.
void keepState(const KeptState& kept, sqlite3* old, sqlite3* fresh);

}  // namespace velt::db::detail
