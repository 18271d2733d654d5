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
// numbering of seq) find the shared table again. A table that already has
// a TEMP table of its name is left as it is and not dropped. Make it
// outside a transaction and let it go after the work's transaction ended
// and its record sets were closed. Throws velt::db::DbError.
class PrivateTableCopies {
public:
    PrivateTableCopies(velt::db::Connection& conn, const std::vector<std::string>& tables);
    ~PrivateTableCopies();  // never throws
    PrivateTableCopies(const PrivateTableCopies&) = delete;
    PrivateTableCopies& operator=(const PrivateTableCopies&) = delete;

private:
    void dropMade() noexcept;

    velt::db::Connection& m_conn;
    std::vector<std::string> m_made;
};

}  // namespace velt::mgr
