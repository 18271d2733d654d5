#pragma once
#include <filesystem>
#include <functional>
#include <string>

namespace velt::db {

// The files of a database on disk: SQLite keeps a rollback journal
// ("-journal"), a WAL ("-wal") and a shared-memory index ("-shm") beside the
// database file, under its name with the suffix appended.

std::filesystem::path databaseSideFile(const std::filesystem::path& file, const char* suffix);

// Removes a database file together with its journal, WAL and shared-memory
// files; files that do not exist are fine. Only for a file no connection has
// open (a database that failed to be made, a temporary copy): removing the
// side files of a database in use would lose its last commits. Throws DbError
// when a file exists and cannot be removed.
void removeDatabaseFiles(const std::filesystem::path& file);

// True when the file (or, for a file not there, its folder) lies on a file
// system mounted read-only (a CD, a write-protected stick, a read-only share).
bool isOnReadOnlyMedia(const std::filesystem::path& file);

// True when the log's side files (-wal, -shm) cannot or must not be made
// beside the file by this process: its folder may not be written (another
// user's folder, a read-only share) and the two are not both there to be
// written; or the file itself may not be written (its owner made it
// read-only): side files made by its reader would be the reader's and
// read-only like the file, and would shut the owner's program out once the
// file is writable again. SQLite can then only read the file, as on
// read-only media; a connection makes no side file there (Connection.h).
bool logCannotBeMadeBeside(const std::filesystem::path& file);

// What a write to `file` that cannot be made here tells the user (the
// first of its lines; why and which file may follow on a line of their
// own): othersLogText() naming the log's owner where this user may write
// the file but a log file beside it (-wal, -shm) is another user's that
// this user may not write, else kReadOnlyDatabaseText. Every program and
// box that says a file cannot be written asks this, or takes the sentence
// from the error that carries it (readOnlySentenceIn()). Looks at the
// files' names only (no file is opened).
std::string readOnlySentenceFor(const std::filesystem::path& file);

// True when this process has open a log of the file (its -wal or -shm)
// that is no longer the one under the log's name: removed beside the
// running program (a clean-up of "stray files"), or another put in its
// place. Commits in such a log are seen by no other program, and copying
// it into the file (a checkpoint, or SQLite's checkpoint when the last
// connection closes) would write over what other programs committed in the
// log under the name since. Looks at this process's open files (Linux).
bool logHiddenFromOthers(const std::filesystem::path& file);

namespace testing {

// For tests, which run as root where every folder may be written: decides
// in place of the system whether this process may write into a folder.
// Pass {} to ask the system again.
void setFolderWritable(std::function<bool(const std::filesystem::path& folder)> decide);
// The same for whether this process may write a database file.
void setFileWritable(std::function<bool(const std::filesystem::path& file)> decide);

}  // namespace testing

}  // namespace velt::db
