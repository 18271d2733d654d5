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
//
// The changes since a build. A table whose record went only because some
// of its subject's patents were written is brought up to date by
// replacing just those patents' rows (WorkTables.h). For that, the build
// of this program also writes the table's base (WorkTableBase): the
// subject, the stamp of the build, the smallest and largest rowid of the
// table, a count of the changes noted since and their limit, and the
// count and the sum of the identities (each rowid with its patent's
// application number, identity_sum) of the subject's patents. Each
// trigger
// on ApplMain that forgets a record because a patent was written (an
// insert, a delete, a REPLACE, an update of a column the table is built
// from) also notes that patent's rowid for each table whose base is the
// patent's subject, old or new (WorkTableChanges: table, patent,
// whether the patent was the subject's before that write and its number
// before it; a patent's first note stays), while the base's count stays
// within its limit. A note is written only where none is, by the
// statement's own condition and not by its conflict clause alone, so that
// whatever clause another program's statement carries (UPDATE OR ROLLBACK,
// an upsert) it cannot fail on the notes; the clause IGNORE spares the
// writes that name none a statement journal. A table's base goes with
// anything else that makes its record go: a write to the table itself (its
// triggers), a patent's new rowid (the rows are laid out by their patents'
// rowids), a trigger found missing or made otherwise (by a program of an
// older build, which notes nothing); and with a note of the table deleted
// or changed by anything else (triggers on WorkTableChanges): a note gone
// is a change forgotten. A table is refreshed from its base only while the
// base holds the subject asked for, the table's last build (WorkTableBuilds)
// is still the base's (no other program rebuilt it, an older one included),
// its smallest and largest rowid are the base's (a table emptied or cut
// while its triggers were off, or renumbered by a compaction, shows), the
// changes stayed within the limit (a subject changed wholesale, by an
// intake or a merge, is rebuilt whole), ApplMain has no unique key
// besides its rowid (a REPLACE meeting one takes a row out without a
// trigger), and the subject's patents that are not noted are the rows the
// base recorded less the noted ones that were the subject's: their count
// and the sum of their identities (each rowid bound to its patent's
// number), read from the subject's index of numbers in one pass. That last
// check catches what no trigger sees: another program that makes ApplMain
// anew and copies the rows in (the patents after a gap renumbered), lays
// the rows out again on the same rowids in another order (sorted by
// number, two rows' rowids swapped: the count and the set of rowids stay,
// the identities do not), a compaction of an ApplMain whose indexes were
// dropped, a REPLACE through a unique key made and dropped again. Two
// patents of one subject under one number that trade rowids are not seen:
// their identities are the same. The refresh and the whole rebuild
// write the base anew and clear the table's notes, in the unit of work of
// the rows.

#include "datamgr/core/charts/TableDef.h"
#include "platform/db/Connection.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace velt::mgr::charts {

// The definitions of WorkTableState, WorkTableBuilds, WorkTableBase and
// WorkTableChanges.
TableDef workTableStateDefinition();
TableDef workTableBuildsDefinition();
TableDef workTableBaseDefinition();
TableDef workTableChangesDefinition();

// The statements that make WorkTableState, WorkTableBuilds, WorkTableBase,
// WorkTableChanges and the triggers (IF NOT EXISTS); createChartTables runs
// them for a new database.
std::vector<std::string> workTableTrackingStatements();

// Adds the tables and the triggers where they are missing, and makes again
// a trigger found on another table (one renamed aside) or made otherwise
// (by a program of an older build), in one unit of work: clearing
// WorkTableState when anything that forgets records was missing, and the
// bases of the tables concerned (all of them for a trigger on ApplMain or
// WorkTableState) when any trigger had to be made.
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

// Whether `table` can be brought up to date for `subjectId` by replacing
// the rows of the patents noted since its base (above), how many patents
// are noted and the base's limit; else why not, in a few words (for
// benchmarks and tests). To be asked inside the unit of work that
// refreshes, after ensureWorkTableTracking, which takes away the bases that
// a missing trigger leaves untrustworthy.
// The subject's patents as a base records them: how many, and the sum of
// their identities, each rowid with its patent's number (identity_sum,
// platform/db/IdentitySum.h, wrapping): two sets of patents with the same
// count and sum hold the same rowids with the same numbers, but for a
// chance of about 2^-64.
struct SubjectRows {
    std::int64_t patents = 0;
    std::int64_t identity = 0;
};
SubjectRows subjectRows(velt::db::Connection& conn, std::int32_t subjectId);

struct WorkTableRefresh {
    bool possible = false;
    std::int64_t patents = 0;
    std::int64_t changeLimit = 0;
    // The subject's patents now, for the base the refresh writes.
    SubjectRows rows;
    std::string reason;
};
WorkTableRefresh workTableRefresh(velt::db::Connection& conn, const std::string& table, std::int32_t subjectId);

// The statement listing the rowids of the patents noted for a table (the
// table's name its one parameter), for the statements of a refresh.
std::string changedPatentsStatement();

// The limit of notes of a base recorded for a subject of `patents`.
std::int64_t workTableChangeLimit(std::int64_t patents);

// After recordWorkTable, by a builder whose rows are laid out by their
// patents' rowids: writes the table's base (the record's stamp, the
// table's smallest and largest rowid, no changes, `changeLimit`, the
// subject's patents `rows` as they are now) and clears its notes.
// forgetWorkTableBase takes the base and the notes away (a build whose
// rows are laid out otherwise).
void recordWorkTableBase(velt::db::Connection& conn, const std::string& table, std::int32_t subjectId,
                         std::int64_t changeLimit, const SubjectRows& rows);
void forgetWorkTableBase(velt::db::Connection& conn, const std::string& table);

}  // namespace velt::mgr::charts
