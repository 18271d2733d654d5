#pragma once
// The value program's connection to the analysis database and its own
// working tables.
//
// The program reads the patents of the chosen subject from SubjectAppl and
// ApplInfo. Those tables are the data manager's working tables too, rebuilt
// for whatever subject it charts; sharing them would let either program
// compute from the other's subject. So each value-program connection has its
// own TEMP tables of the same names, made from the database's definitions of
// the shared ones: every statement of the program that names SubjectAppl or
// ApplInfo reads and writes its private copy, and no other connection sees a
// change.
//
// Threads: the program has one thread; a connection belongs to it.

#include "platform/db/Connection.h"

#include <cstdint>
#include <filesystem>
#include <memory>

namespace velt::value {

// The data source through which the program finds the analysis database.
inline constexpr const char* kValueDataSource = "velt2";

// Opens the database file and prepares the connection's working tables.
// Throws velt::db::DbError when the file is missing or no database, or it
// holds no SubjectAppl or ApplInfo to take the working tables' layout from.
std::unique_ptr<velt::db::Connection> openValueConnection(const std::filesystem::path& file);

// Makes the connection's TEMP SubjectAppl and ApplInfo (empty) from the
// database's own CREATE statements of those tables. Running it again on the
// same connection does nothing. Throws velt::db::DbError.
void prepareWorkingTables(velt::db::Connection& conn);

// Empty the connection's working table and fill it with every ApplMain row
// of the subject (filtered or not), in one unit: a failure leaves the table
// as it was. ApplInfo's years are the first four characters of their dates.
void FillApplInfo(velt::db::Connection& conn, std::int32_t subjectId);
void FillSubjectAppl(velt::db::Connection& conn, std::int32_t subjectId);

}  // namespace velt::value
