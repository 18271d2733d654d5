#pragma once
// The scratch tables TempTb, TempTb1, TempTb2 and TempTb3 exist in the
// analysis database file, which every program and thread shares: rows that
// a dialog writes while it loads and reads again at OK can be emptied by
// another program in between (any user of a scratch table empties it
// first). usePrivateScratchTables gives a connection TEMP tables of the same
// names and columns; SQLite looks an unqualified name up in the connection's
// TEMP schema first, so every later statement of that connection (the
// dialog's own, GetRootId's and any helper's) uses the private tables,
// without a word changed in the statements. Nobody else sees or empties
// them, and writing them takes no lock of the shared file.
//
// They live as long as the connection: a connection opened again has none
// until the call is repeated. Callers that rely on private rows call it
// before their first use (it is cheap when the tables exist already).
//
// A scratch column that is searched by value (TempTb.col_str and
// TempTb2.col_str, matched by name unification and joins) is indexed.

#include "platform/db/Connection.h"

namespace velt::mgr {

// Creates the private scratch tables on the connection when missing.
// Throws velt::db::DbError.
void usePrivateScratchTables(velt::db::Connection& conn);

// True when the connection has its private scratch tables.
bool hasPrivateScratchTables(velt::db::Connection& conn);

}  // namespace velt::mgr
