#pragma once
#include <filesystem>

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

}  // namespace velt::db
