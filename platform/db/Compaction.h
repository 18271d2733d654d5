#pragma once
#include <chrono>
#include <filesystem>
#include <functional>

namespace velt::db {

// Compaction of a database file.
//
// In place, the file is compacted by SQLite's own VACUUM: the database is
// rewritten inside one write transaction, atomic through its journal, so a
// crash or a failure leaves it as it was. Other programs may keep the file
// open: their readers go on, their writers wait for the lock (busy timeout)
// and then write into the compacted database, so nothing they commit is lost.
// The compaction never renames another file over the database.
//
// A copy under a new name (copyDatabaseTo) is one state of the file, as it
// is, copied into a file of its own beside the copy, checked against that
// same state and only then given the new name.
//
// Both run on the caller's thread; they may take long for a big file.

// Compacts `file` in place. The write lock is awaited up to `lockWait`; a
// compaction that does not get it in that time (another program writes for
// longer) throws DbError (isBusy()) saying so, and the file stays as it was.
// The caller's own connections may stay open, outside a transaction. In WAL
// mode the rewritten pages are checkpointed into the file at once when no
// reader holds an older state; otherwise the file shrinks at a later
// checkpoint. Throws DbError when the file does not exist, is not a database
// or cannot be rewritten (a full disk: isDiskFull()); before it is opened
// (isReadOnly(), readOnlySentenceFor()) when it lies on read-only media or
// this user may not write it or make its log beside it
// (logCannotBeMadeBeside()), so that no side file of this user is left beside
// another's file; and, changing nothing, when this process holds a log of the
// file that was removed or replaced beside it (DbError::Cause::LogHidden,
// HiddenLog.h).
void compactDatabase(const std::filesystem::path& file,
                     std::chrono::milliseconds lockWait = std::chrono::milliseconds(30000));

// The compaction at the end of the programs' day: compactDatabase(file),
// only where no other process has the file open as far as this machine can
// tell (openInAnotherProcess, FileLocks.h); otherwise nothing is done and
// nothing said, and a later end compacts it. True when it compacted. A
// compaction under another program's readers would leave a log as large as
// the file beside it for as long as they read, and its writers would wait
// for the whole rewrite.
bool compactDatabaseUnlessOpenElsewhere(const std::filesystem::path& file);

// Writes a verified copy of `source` to `destination`, which must not exist
// yet (DbError otherwise): the file as it is, its free pages too, as a copy
// of the file would be. The source is only read, so a file this user may
// read and not write (a share, read-only media) is copied too; it stays as
// it is and may be in use: its readers and, for a file with a log, its
// writers go on while the copy is made (writers of a file with a rollback
// journal wait), and the copy is one consistent state of the source,
// however often another program commits meanwhile. This is the safe way to
// copy a live database in WAL mode, where a plain file copy can miss
// committed transactions that are still in the WAL. Within one read
// transaction of the source, its schema and the number of rows of every
// table are read and its pages are copied (sqlite3_backup) into a file
// beside the destination under a name of its own
// ("<destination's name, cut short where long>.<hex digits>__", recorded as
// a save-as's file: SaveAsScratch.h); the copy is verified (it opens,
// PRAGMA quick_check answers "ok", and it has the schema and the row counts
// read in that transaction), forced to the disk and then given the
// destination's name. The destination's file system needs the room of the
// source's pages (page_count x page_size of that state) and a little more
// for the check's side files; where it has not that room, DbError
// (isDiskFull()) says in Korean how much is needed before anything is
// written; a write that finds no room meanwhile says the same size and why:
// another program took the room (ENOSPC) or the user's own space ran out
// (EDQUOT, a quota, which cannot be seen before writing). A destination
// whose name leaves its side file no room (the folder's longest name less
// "-wal", or "-journal" for a source without a log) is refused before
// anything is written, saying in Korean by how many bytes the name is too
// long, with the name. What interrupted save-as runs of this user left goes
// first (removeInterruptedSaveAs). On any failure no file of the copy is
// left and DbError is thrown, in Korean where it is this layer's own (a copy
// that is not whole, a file error, no room, a name too long). When
// destination names the source itself, this is compactDatabase(source).
void copyDatabaseTo(const std::filesystem::path& source, const std::filesystem::path& destination);

// Removes what save-as runs of this user that were interrupted (killed, the
// session ended) left: the files the record of save-as files lists, as
// SaveAsScratch.h tells, and nothing else. A save-as under way in another
// program holds its file and keeps it. Never fails: a file that cannot be
// removed stays.
void removeInterruptedSaveAs();

// For tests only: called at each step of copyDatabaseTo() with the copy's
// file before its name; a hook that throws makes that step fail. Not
// thread-safe; pass {} to remove it.
enum class CopyStep {
    FileMade,      // the file is made, empty (without a name where it can be), its inode not recorded yet
    FileRecorded,  // its inode is recorded and it has its name; nothing is written yet
    Copying,       // pages of the state are in the file, not all yet (after each part of the copy)
    Copied,        // every page of the state is in the file
    Checking,      // the check's connection is open on the file
    Verified,      // the file passed the checks and is on the disk
    BeforeRename,  // the source connections are closed; next is giving the copy its name
    Named,         // the copy has its name; the file's own name is still there
};
using CopyHook = std::function<void(CopyStep, const std::filesystem::path& file)>;
void setCopyHook(CopyHook hook);

}  // namespace velt::db
