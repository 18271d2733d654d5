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
// TempTb2.col_str, matched by name unification and joins, and
// TempTb.col_str1, the patent that the name and code charts join on) is
// indexed.

#include "platform/db/Connection.h"

#include <functional>
#include <string>
#include <vector>

namespace velt::mgr {

// Creates the private scratch tables on the connection when missing.
// Throws velt::db::DbError.
void usePrivateScratchTables(velt::db::Connection& conn);

// Empties the private scratch table `table` (TempTb .. TempTb3; the private
// tables must exist) and lets `fill` load it, its indexes made again after
// the rows are in, which takes a fraction of keeping them up to date row by
// row. One unit of work (a savepoint inside the caller's): a failure leaves
// the table, rows and indexes, as it was. With ScratchIndexes::PatentsOnly
// only the index of the patent column (TempTb.col_str1) is made again and
// the others stay away until useScratchIndexes makes them: a loader whose
// first reader joins on the patent alone does not sort the rows a second
// time for an index it may never use. With ScratchIndexes::None no index
// is made: the first readers read the rows whole, in their order (the
// ranking lists count them in our own code). Throws velt::db::DbError.
enum class ScratchIndexes { Every, PatentsOnly, None };
void refillScratchTable(velt::db::Connection& conn, const std::string& table, const std::function<void()>& fill,
                        ScratchIndexes made = ScratchIndexes::Every);

// Makes the indexes of the private scratch table `table` that are missing
// (after a refill that left some away) among those `which` names (Every:
// all of them; PatentsOnly: the index of the patent column; None: none);
// cheap when they are there. Whoever searches the table by a value other
// than its patent, or fills it row by row, calls it with Every first.
// Throws velt::db::DbError.
void useScratchIndexes(velt::db::Connection& conn, const std::string& table,
                       ScratchIndexes which = ScratchIndexes::Every);

// True when the connection has its private scratch tables.
bool hasPrivateScratchTables(velt::db::Connection& conn);

// Private TEMP copies of working tables of the shared file for as long as
// the object lives: the work of a chart builder on ApplMainTemp or
// CHT028Temp sees only its own rows. Each copy is made from the file
// table's own definition (columns, types, defaults) and starts empty; it is
// dropped again when the object goes, so that the connection's later
// statements (a merge staging its batch in ApplMainTemp, with the file's
// numbering of seq) find the shared table again. A table whose copy a
// living object of the same connection holds is left to that object, and
// a TEMP table of the name that some other private mechanism made (a
// dialog's private working copy) is left as it is and not dropped. Make it
// outside a transaction and let it go after the work's transaction ended
// and its record sets were closed. Throws velt::db::DbError.
//
// While a statement of the connection is still reading (a row stream left
// open), SQLite refuses to drop a table, but renames one. A copy is
// therefore first renamed aside, to a name that means no table of the
// file: its own name means the file's table again at once, whatever reads.
// The copies set aside are dropped when the object goes, or, while a
// statement reads, by the next object of the connection that finds nothing
// reading. A copy that could not go even so is remembered, and the next
// object copying the table (or clearLeftPrivateCopy) gets rid of it first,
// or is not made.
class PrivateTableCopies {
public:
    PrivateTableCopies(velt::db::Connection& conn, const std::vector<std::string>& tables);
    ~PrivateTableCopies();  // never throws
    PrivateTableCopies(const PrivateTableCopies&) = delete;
    PrivateTableCopies& operator=(const PrivateTableCopies&) = delete;

    // Sets the copies this object made aside, from their names; cheap (the
    // copy's pages stay until it is dropped) and allowed while a statement
    // reads. Inside the caller's transaction, which takes it back with
    // everything else when it is rolled back (the object then frees the
    // names when it goes). Throws DbError when a copy keeps its name.
    void release();

private:
    void releaseQuietly() noexcept;

    velt::db::Connection& m_conn;
    std::vector<std::string> m_made;
};

// True when the connection has a TEMP table of that name (without regard to
// ASCII case, as SQLite names tables).
bool hasTemporaryTable(velt::db::Connection& conn, const std::string& name);

// True while a PrivateTableCopies of the connection holds its copy of
// `table` (the name without regard to ASCII case).
bool holdsPrivateCopy(const velt::db::Connection& conn, const std::string& table);

// Makes the name `table` mean the file's table on the connection again
// when a TEMP table of that name is there: drops it or, while a statement
// of the connection reads and SQLite refuses the drop, sets it aside under
// a name that means no table of the file (dropped later, as the copies'
// are). For private tables of other mechanisms, which must never stay
// under the name of a table of the file. Throws DbError when the name
// still means the TEMP table.
void freePrivateTableName(velt::db::Connection& conn, const std::string& table);

// For a table that only PrivateTableCopies copies (a chart's current
// table): makes its name mean the file's table on the connection again when
// a TEMP table of that name is there that no PrivateTableCopies holds (a
// copy that could not go): the table is dropped, or set aside while a
// statement is reading. Cheap when there is none. Throws DbError when the
// name still means the TEMP table.
void clearLeftPrivateCopy(velt::db::Connection& conn, const std::string& table);

}  // namespace velt::mgr
