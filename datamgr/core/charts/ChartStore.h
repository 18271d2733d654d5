#pragma once
// Writing a chart into its table family: the statements every chart
// builder shares. A condition dialog's OK keeps the subject's previous
// chart, saves the conditions and writes the current table together, with
// storeChart, so that a failure leaves all three as they were.
//
// Whose chart a current table holds. A current table (CHTnnn, CHTnnnA,
// CHTnnnB) holds the chart last computed for ANY subject. ChartOwner
// records, per current table, the subject it was last written for; every
// writer of a current table goes through keepPreviousChart (storeChart
// calls it) or SwapPreviousChart, which set it. The rule for the previous
// chart follows from it:
//   - the current rows become subject S's previous chart only when the
//     table holds S's chart; when it holds another subject's chart, or
//     nobody knows whose (no owner recorded), S's previous rows are
//     cleared instead, since S's last chart is no longer anywhere;
//   - the previous-chart swap never files another subject's chart under S.
//
// All functions take the connection to write on (the calling thread's
// shared connection in the data manager) and raise velt::db::DbError on a
// failure. Table names are looked up in the chart family first.

#include "datamgr/core/charts/TableDef.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Variant.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace velt::mgr::charts {

// The conditions a dialog saves; an absent value leaves its column alone.
// Texts are stored trimmed, an empty or blank text as NULL (SqlQuote).
struct ChartConditions {
    std::optional<velt::db::Variant> sel1;
    std::optional<velt::db::Variant> sel2;
    std::optional<velt::db::Variant> sel3;
    std::optional<velt::db::Variant> sel4;
    std::optional<velt::db::Variant> sel5;
    std::optional<velt::db::Variant> selConditions;   // the chosen items joined by "|"
    std::optional<velt::db::Variant> selConditions1;  // the second list of two-list charts
    std::optional<velt::db::Variant> opNation;
    std::optional<velt::db::Variant> cellNum;
};

// The subject's row of the chart's conditions table (chartId + "Sum"): the
// row is inserted when missing; otherwise sel_conditions (and
// sel_conditions1 and cell_num when given) first move to their _old
// columns, then the given values are written.
void saveChartConditions(velt::db::Connection& conn, std::string_view chartId, std::int32_t subjectId,
                         const ChartConditions& conditions);

// Keeps the current chart as the subject's previous chart and empties the
// current table, which from then on holds the subject's chart (its owner is
// recorded). The subject's rows of the previous-data table go (for an entry
// map, CHTnnnA or CHTnnnB, the whole previous-data table, which keeps one
// map only); then, when the table holds the subject's chart, the current
// rows are copied there with the subject in front; another subject's chart,
// or one whose owner is unknown, is not. Run it inside a unit of work with
// the writing of the new rows (storeChart does).
void keepPreviousChart(velt::db::Connection& conn, std::string_view currentTable, std::int32_t subjectId);

// The subject whose chart a current table holds; nullopt when no owner is
// recorded (a table written before owners were kept, or never written).
std::optional<std::int32_t> chartTableOwner(velt::db::Connection& conn, std::string_view currentTable);

// Records the subject whose chart a current table now holds. Writers other
// than keepPreviousChart and SwapPreviousChart (none today) must call it.
void setChartTableOwner(velt::db::Connection& conn, std::string_view currentTable, std::int32_t subjectId);

// The table of the owners: one row per current table that was written.
TableDef chartOwnerDefinition();

// One cell of a row/col/val table; the value is stored through SqlQuote.
struct ChartCell {
    std::int64_t row = 0;
    std::int64_t col = 0;
    velt::db::Variant val;
};

// Appends cells to a row/col/val table (a current table of the family or
// CHT100), in the order given.
void insertCells(velt::db::Connection& conn, std::string_view table, const std::vector<ChartCell>& cells);

// Appends rows to a current table, one value per column of the table in its
// order, stored as given.
void insertRows(velt::db::Connection& conn, std::string_view table, const std::vector<velt::db::Params>& rows);

// In one unit of work: checks that the subject is still in the subject
// tree (SubjectDeleted, nothing written, when another program deleted it
// meanwhile), saves the conditions (when given), keeps the previous chart
// (the rule above), then lets `writeCurrent` fill the emptied current
// table, which is recorded as the subject's. An error anywhere, also one
// raised by `writeCurrent`, undoes all of it (conditions row,
// previous-data table, current table and owner) and is raised to the
// caller.
//
// The unit of work holds the file's write lock from its start, so it is
// kept to the writing. When the work running on the thread relies on
// working tables (WorkTableUse.h: a chart dialog's OK) and is not its run
// under the write lock, the rows are computed first, outside the unit: the
// callbacks run on a private copy of the current table (a TEMP table of the
// same name, which their unqualified statements write), in one deferred
// transaction that reads the file as it stood at its first read and takes
// no write lock; then the unit checks that the working tables still hold
// the builds the work relied on (WorkTablesMoved, nothing written, when one
// changed: the work is run again), saves the conditions, keeps the previous
// chart, copies the rows in and sets the copy aside from the chart's name
// (PrivateTableCopies), which SQLite allows also while a statement of the
// connection is reading; the copy is dropped after the commit. Another
// program's writer (the agent storing its hits) waits only for that copy. The callbacks must then write nothing
// of the file but the current table: the scratch tables they stage keys in
// are the connection's private ones (usePrivateScratchTables, made here
// when missing); a builder whose chart writes another table of the file
// (the conflict prediction refills the shared working copy; the citation
// chart's neighbourhood may rebuild a working table) holds its own unit of
// work around storeChart, and everything is computed in it as before.
// Outside such a work, in its run under the write lock, inside a caller's
// transaction, or when the caller computes into a private copy of the
// current table itself (ChartWoFrm.h: its `writeCurrent` copies the rows
// in, and its PrivateTableCopies holds the copy), the callbacks run inside
// the unit of work. A TEMP table of the chart's name that no
// PrivateTableCopies holds (a copy that could not go) decides nothing: it
// goes first (clearLeftPrivateCopy), and the chart is not written while it
// stays. A builder reads the working
// tables in `readCurrent` or `writeCurrent`, or before storeChart,
// never after it.
void storeChart(velt::db::Connection& conn, std::string_view currentTable, std::int32_t subjectId,
                const ChartConditions* conditions, const std::function<void(velt::db::Connection&)>& writeCurrent);

// The same, with `readCurrent` run first, after the conditions are saved
// and before the previous chart is kept when it runs in the unit of work: a
// builder that reads much of the subject to make a large chart reads it
// there and writes it in `writeCurrent`. Its reading then finds the pages
// it reads still in the page cache, where after the copy of a large
// previous chart it found them pushed out by the copy's pages.
void storeChart(velt::db::Connection& conn, std::string_view currentTable, std::int32_t subjectId,
                const ChartConditions* conditions, const std::function<void(velt::db::Connection&)>& readCurrent,
                const std::function<void(velt::db::Connection&)>& writeCurrent);

// Raised by storeChart, inside its unit of work, when the subject is no
// longer in the subject tree: nothing of its chart is written. The text says
// so for the user; another text for another action.
class SubjectDeleted : public velt::db::DbError {
public:
    SubjectDeleted();
    explicit SubjectDeleted(const std::string& text);
};

// Raises SubjectDeleted (with `text`, else the chart's) when the subject is
// no longer in the subject tree: another program deleted it, with its
// conditions and previous charts. Rows written under its id now would never
// be read or deleted again.
void requireSubject(velt::db::Connection& conn, std::int32_t subjectId, const std::string& text = {});

// For tests only: called on the storing thread once a chart's rows are
// computed, right before the unit of work that writes them commits or, when
// they are computed first, begins: the moment where a test lets another
// program write. Per thread; an empty function (the default) for none.
using ChartComputedObserver = std::function<void(velt::db::Connection&)>;
void setChartComputedObserver(ChartComputedObserver observer);

}  // namespace velt::mgr::charts
