#pragma once
// Reads of the chart dialogs kept while what they read is unchanged, so
// that a dialog opened again on an unchanged subject does not count the
// same rows again.
//
// A kept read remembers its rows together with the state of every table
// its statement names:
//
//   - a working table (WorkTables.h): the build it holds, by the stamp of
//     its record (WorkTableState.h). A write by an SQL statement of any
//     program to the subject's patents or to the table forgets the record
//     (WorkTableState.h says exactly which writes are seen); a rebuild
//     writes a new stamp;
//   - a private scratch table of the connection (TempTb, TempTb1, TempTb2,
//     TempTb3, ScratchTables.h): the connection's count of its writes to
//     it (Connection::countWritesTo) and its largest rowid, which tells a
//     table emptied at once. Only this connection can write it.
//
// Asked again on the same connection for the same statement and values, it
// gives the rows it remembers when every one of those is as it was, and
// reads afresh otherwise. A statement that names any other table or view
// (ApplMain, a chart table, the tables of name pairs, a shared scratch
// table of the file) is read every time and nothing of it is kept, as is a
// statement naming a working table that is not known to hold current rows.
// Which tables a statement names is found in its text, so a caller cannot
// forget one. Rows read inside a transaction are not kept (a rollback
// could take back what they show), though kept rows may answer there.
//
// The rows are kept per thread (each thread has its own shared
// connection), at most kKeptReads statements, the least recently used
// forgotten first.

#include "platform/db/Connection.h"
#include "platform/db/RowStream.h"
#include "platform/db/Variant.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velt::mgr::charts {

using KeptRow = std::vector<velt::db::Variant>;

inline constexpr std::size_t kKeptReads = 32;

// Calls `row` with each row of the query, in the order returned, from the
// kept rows when they are current. Throws velt::db::DbError from the
// database and whatever `row` throws.
void readKept(velt::db::Connection& conn, const std::string& sql, const velt::db::Params& params,
              const std::function<void(const KeptRow&)>& row);

// As readKept, for a query whose rows are reduced in our own code as they
// are read (counted into a hash map, say), so that neither an SQL GROUP BY
// nor the query's rows are held: `reduce` is called with each row of the
// query, positioned on it, and `finish` then gives the rows to keep, which
// `row` is called with. Kept apart from readKept's rows and from other
// reductions of the same query by `reducer`, the reduction's name.
void readKeptReduced(velt::db::Connection& conn, const std::string& sql, const velt::db::Params& params,
                     const std::string& reducer, const std::function<void(const velt::db::RowStream&)>& reduce,
                     const std::function<std::vector<KeptRow>()>& finish,
                     const std::function<void(const KeptRow&)>& row);

// The state of the named tables as a kept read records it (see above), or
// nothing when one of them can not be kept (not a working table holding a
// current build, nor a private scratch table of the connection). Two
// states compare equal only when no table changed in between; a state
// belongs to its connection.
struct TablesState {
    std::uint64_t connection = 0;
    std::vector<std::int64_t> marks;
    friend bool operator==(const TablesState&, const TablesState&) = default;
};
std::optional<TablesState> tablesState(velt::db::Connection& conn, const std::vector<std::string>& tables);

// The state of a subject's patents as the record of SubjectAppl shows it,
// for keeping what is derived from them: SubjectAppl is rebuilt for the
// subject first when it does not hold its current rows (no progress step).
// Any write by an SQL statement of any program that inserts or deletes one
// of the subject's patents or changes a column the working tables are
// built from forgets that record (WorkTableState.h), so two equal states
// mean the subject's patents are as they were. Nothing when no state can be
// taken. Throws velt::db::DbError.
std::optional<TablesState> subjectPatentsState(velt::db::Connection& conn, std::int32_t subjectId);

// The same without a rebuild: nothing when SubjectAppl does not hold the
// subject's current rows.
std::optional<TablesState> heldSubjectPatentsState(velt::db::Connection& conn, std::int32_t subjectId);

// Forgets every kept read of the thread (tests; the rows of a database
// closed are never taken for another's, since connections differ).
void forgetKeptReads();

// How many reads found their rows kept, since the thread began (tests).
std::uint64_t keptReadHits();

}  // namespace velt::mgr::charts
