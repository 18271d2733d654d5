#pragma once
// What each working analysis table holds (WorkTables.h), so that a table
// already holding a subject's current rows is not built again.
//
// WorkTableState has one row per working table that is known to hold the
// rows of one subject: the table's name, the subject, the largest rowid
// its builder wrote and a random stamp of that build. A builder writes that
// row in the same unit of work as the table's rows. The stamp tells one
// build from the next, also of the same subject: whoever keeps what it
// derived from a working table (KeptReads.h) keeps the stamp with it, and
// whoever relies on a table over several statements checks the stamp again
// after them (WorkTableUse.h).
//
// The row goes again whenever an SQL statement of any program writes to
// what the table was built from, or to the table itself:
//
//   - triggers on ApplMain delete the rows of a subject when one of its
//     patents is inserted or deleted, when a patent's rowid changes, and
//     when an INSERT OR REPLACE or UPDATE OR REPLACE takes out a row of the
//     same rowid (the subject of that row, which no delete trigger sees
//     unless the writer turned recursive triggers on);
//   - an update of ApplMain deletes the row of each table built from a
//     column it writes, for both the old and the new subject of the patent:
//     the patent's subject and number belong to every table, the others to
//     the tables built from them (a filter mark to SubjectAppl alone, the
//     title to ApplInfo, ...), and SubjectAppl's row goes with an update of
//     any of them, so that an unchanged SubjectAppl means unchanged patents;
//   - triggers on each working table delete its row when rows are inserted
//     into it, changed in it or deleted from it (a builder writes its row
//     after its rows);
//   - a table emptied or cut at its end shows a largest rowid other than
//     the one recorded, also when its triggers were switched off.
//
// Only writes made through SQL statements with triggers on are seen: a
// write through SQLite's incremental BLOB I/O, or by a connection that
// switched triggers off (SQLITE_DBCONFIG_ENABLE_TRIGGER), fires nothing
// and leaves the row in place. None of our programs writes so.
//
// A table counts as holding a subject only while its row says so and all
// of those triggers exist on the tables they were made on (a table renamed
// aside takes its triggers along, and the new table of the old name has
// none). The triggers and the table come with a new database and are added
// to an existing one when the data manager opens it or a builder finds one
// missing (ensureWorkTableTracking); adding them forgets every record,
// since writes made before had nothing to count them.
//
// WorkTableBuilds keeps the subject and stamp of each table's last build,
// written with the record and never forgotten by a write: whoever relies on
// a table over several statements (WorkTableUse.h) tells by it whether
// anybody rebuilt the table since, for another subject or not, also after
// writes that forgot the record. Triggers on WorkTableState write it with
// every record inserted or updated there, by whatever builder: one of an
// older build of these programs writes only the record, and its rebuild
// must count all the same (a record without a stamp counts as a build of
// its own). Adding those triggers to a database forgets no record: the
// last builds are then taken from the records.
//
// A rebuild that fails or is cut short by the end of the program is undone
// with its unit of work: the table and its rows of both tables stay as they
// were before, so a table never counts as holding rows it does not hold.

#include "datamgr/core/charts/TableDef.h"
#include "platform/db/Connection.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace velt::mgr::charts {

// The definitions of WorkTableState and WorkTableBuilds.
TableDef workTableStateDefinition();
TableDef workTableBuildsDefinition();

// The statements that make WorkTableState, WorkTableBuilds and the
// triggers (IF NOT EXISTS); createChartTables runs them for a new database.
std::vector<std::string> workTableTrackingStatements();

// Adds WorkTableState, WorkTableBuilds and the triggers where they are
// missing (a trigger of the name found on another table is dropped and made
// again on its own), in one unit of work, clearing WorkTableState when
// anything was added.
// Does nothing on a read-only connection or a database without ApplMain.
// Throws DbError.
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

// The subject and stamp of the last build of `table`, whatever was written
// since; nothing when none is recorded (or the database has no WorkTableBuilds).
std::optional<WorkTableBuild> lastWorkTableBuild(velt::db::Connection& conn, const std::string& table);
// The same for every working table, by its own name, in one read.
std::map<std::string, WorkTableBuild> lastWorkTableBuilds(velt::db::Connection& conn);

// True when `table` holds exactly the rows of `subjectId` as its builder
// would write them now.
bool workTableHolds(velt::db::Connection& conn, const std::string& table, std::int32_t subjectId);

// The triggers that forget the record of `table` when rows are inserted
// into it or deleted from it, set aside by its builder while the builder
// empties and fills the table: they would delete the record once per row
// written, SQLite collects every row of an INSERT ... SELECT into a table
// with row triggers in a temporary table before writing it, and a delete
// trigger makes "DELETE FROM table" take out the rows one by one. Only
// inside the builder's unit of work, which writes the record after the
// rows: setTriggersAside drops the two and says which there were;
// restoreTriggers makes those again, as they were made. A failure in
// between rolls the drop back with the rows.
struct TriggersAside {
    bool insert = false;
    bool erase = false;
};
TriggersAside setTriggersAside(velt::db::Connection& conn, const std::string& table);
void restoreTriggers(velt::db::Connection& conn, const std::string& table, const TriggersAside& aside);

// Records that `table` now holds `subjectId` (both tables, one new stamp);
// called by a builder inside its unit of work, after the rows are written.
void recordWorkTable(velt::db::Connection& conn, const std::string& table, std::int32_t subjectId);

}  // namespace velt::mgr::charts
