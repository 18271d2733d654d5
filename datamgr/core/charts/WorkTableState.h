#pragma once
// What each working analysis table holds (WorkTables.h), so that a table
// already holding a subject's current rows is not built again.
//
// WorkTableState has one row per working table that is known to hold the
// rows of one subject: the table's name, the subject, the largest rowid
// its builder wrote and a random stamp of that build. A builder writes that
// row in the same unit of work as the table's rows. The stamp tells one
// build from the next, also of the same subject: whoever keeps what it
// derived from a working table (KeptReads.h) keeps the stamp with it. The row goes again whenever what the table was
// built from, or the table itself, is written to by anything, in any program:
//
//   - triggers on ApplMain delete the rows of a subject when one of its
//     patents is inserted or deleted, or when a column the working tables
//     are built from is updated (for an update both the old and the new
//     subject of the patent);
//   - triggers on each working table delete its row when rows are inserted
//     into it or changed in it (a builder writes its row after its rows);
//   - a table emptied or cut at its end shows a largest rowid other than
//     the one recorded.
//
// A table counts as holding a subject only while its row says so and all
// of those triggers exist. The triggers and the table come with a new
// database and are added to an existing one when the data manager opens it
// (ensureWorkTableTracking); adding them forgets every record, since writes
// made before had nothing to count them.
//
// A rebuild that fails or is cut short by the end of the program is undone
// with its unit of work: the table and its row stay as they were before,
// so a table never counts as holding rows it does not hold.

#include "datamgr/core/charts/TableDef.h"
#include "platform/db/Connection.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velt::mgr::charts {

// The definition of WorkTableState.
TableDef workTableStateDefinition();

// The statements that make WorkTableState and the triggers (IF NOT EXISTS);
// createChartTables runs them for a new database.
std::vector<std::string> workTableTrackingStatements();

// Adds WorkTableState and the triggers where they are missing, in one unit
// of work, clearing WorkTableState when anything was added. Does nothing on
// a read-only connection or a database without ApplMain. Throws DbError.
void ensureWorkTableTracking(velt::db::Connection& conn);

// What a working table holds: the subject, and the stamp of the build.
struct WorkTableBuild {
    std::int64_t subjectId = 0;
    std::int64_t stamp = 0;
};

// The subject whose rows `table` (one of the nine, by its own name) holds
// exactly as its builder would write them now, with the build's stamp;
// nothing when it is not known to hold any subject's current rows.
std::optional<WorkTableBuild> heldWorkTable(velt::db::Connection& conn, const std::string& table);

// True when `table` holds exactly the rows of `subjectId` as its builder
// would write them now.
bool workTableHolds(velt::db::Connection& conn, const std::string& table, std::int32_t subjectId);

// The trigger that forgets the record of `table` when rows are inserted
// into it, set aside by its builder while the builder inserts: the trigger
// would delete the record once per row written, and SQLite collects every
// row of an INSERT ... SELECT into a table with row triggers in a temporary
// table before writing it. Only inside the builder's unit of work, which
// writes the record after the rows: setInsertTriggerAside drops the trigger
// and says whether there was one; restoreInsertTrigger makes it again, as
// it was made. A failure in between rolls the drop back with the rows.
bool setInsertTriggerAside(velt::db::Connection& conn, const std::string& table);
void restoreInsertTrigger(velt::db::Connection& conn, const std::string& table);

// Records that `table` now holds `subjectId`; called by a builder inside its
// unit of work, after the rows are written.
void recordWorkTable(velt::db::Connection& conn, const std::string& table, std::int32_t subjectId);

}  // namespace velt::mgr::charts
