#pragma once
// The working analysis tables: the patents of ONE subject, unpacked from
// ApplMain so that the chart computations can join, group and count them.
//
//   SubjectAppl   one row per ApplMain row: membership, codes, filter_flag
//   ApplInfo      one row per ApplMain row: bibliographic data and years
//   ApplPriority, ApplAssignee, ApplInventor, ApplIpc, ApplUscode,
//   ApplFamily, ApplCitation
//                 one row per non-blank item of the patent's "|" lists
//
// A builder leaves its table holding exactly the rows derived from the
// subject's ApplMain rows, filtered or not. When the table holds them
// already (the same subject, and nothing of the subject's patents or of the
// table written since, by any program: WorkTableState.h), it returns at
// once and takes no progress step. When it held them as a build of this
// program left them and only some of the subject's patents were written
// since (their rowids noted, WorkTableState.h), it replaces those patents'
// rows alone: a refresh. Otherwise it empties the whole table, whatever
// subject it held, and refills it. Each table is rebuilt on its own, so two
// tables may hold different subjects.
//
// Each row's rowid is made from its patent's rowid in ApplMain (the
// patent's own rowid for SubjectAppl and ApplInfo; times 128, plus the
// item's position in its list, for the list tables), so the rows lie in
// the order a whole rebuild always wrote them (the subject's patents by
// rowid, each patent's items in list order), and a refreshed table is row
// for row, rowid for rowid, the one a whole rebuild gives: whatever reads
// a table in its stored order, or by an index, reads the same rows in the
// same order either way.
//
// A rebuild is set-based: one DELETE and INSERT ... SELECT statements that
// SQLite runs over ApplMain itself, the "|" lists unpacked by list_items
// (platform/db/ListItems.h), with the rules of SqlQuote (values trimmed of
// blanks, empty ones NULL) written into the statement. It runs on the
// calling thread's shared connection, which must be open, as one unit of
// work (its own transaction, or a savepoint inside the caller's) together
// with the record of what the table now holds: an error leaves the table
// and its record as they were and reaches the caller as an exception.
//
// Progress: a builder takes up to `steps` progress steps spread evenly over
// the subject's rows, one at the start; the shared progress bar moves when
// one is shown (ShowProgress).

#include "datamgr/core/charts/TableDef.h"
#include "platform/db/Connection.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velt::mgr::charts {

// Where a builder reports its progress steps.
class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    virtual void step() = 0;
};

// The shared progress bar of the calling thread (StepProgress).
ProgressSink& sharedProgress();

// Each rebuild steps `progress`, by default the thread's shared progress bar.
void BuildSubjectAppl(std::int32_t subjectId, std::int16_t steps, ProgressSink& progress = sharedProgress());
void BuildApplInfo(std::int32_t subjectId, std::int16_t steps, ProgressSink& progress = sharedProgress());
void BuildApplPriority(std::int32_t subjectId, std::int16_t steps, ProgressSink& progress = sharedProgress());
void BuildApplAssignee(std::int32_t subjectId, std::int16_t steps, ProgressSink& progress = sharedProgress());
void BuildApplInventor(std::int32_t subjectId, std::int16_t steps, ProgressSink& progress = sharedProgress());
void BuildApplIpc(std::int32_t subjectId, std::int16_t steps, ProgressSink& progress = sharedProgress());
void BuildApplUscode(std::int32_t subjectId, std::int16_t steps, ProgressSink& progress = sharedProgress());
void BuildApplFamily(std::int32_t subjectId, std::int16_t steps, ProgressSink& progress = sharedProgress());
void BuildApplCitation(std::int32_t subjectId, std::int16_t steps, ProgressSink& progress = sharedProgress());

// The builder of `table` (one of the nine, by its own name); DbError for
// another name.
void BuildWorkTable(const std::string& table, std::int32_t subjectId, std::int16_t steps,
                    ProgressSink& progress = sharedProgress());

// For tests only: called on the building thread each time a builder of that
// thread has left `table` holding the subject's rows (rebuilt, or found so),
// right after its unit of work, which may be part of a caller's transaction:
// the moment between a rebuild and the reading that relies on it, where a
// test lets another program rebuild the table for its own subject. Per
// thread; an empty function (the default) for none.
using WorkTableLeftObserver = std::function<void(const std::string& table, std::int32_t subjectId)>;
void setWorkTableLeftObserver(WorkTableLeftObserver observer);

// How a builder of this thread last left `table`: found holding the
// subject's rows (Held), brought up to date by replacing the rows of
// `patents` patents written since its build (Refreshed), or rebuilt whole
// (Rebuilt), `reason` saying why in a few words. For benchmarks and tests;
// per thread; nothing before the thread's first build of the table.
struct WorkTableUpdate {
    enum class Way { Held, Refreshed, Rebuilt };
    Way way = Way::Held;
    std::int64_t patents = 0;
    std::string reason;
};
std::optional<WorkTableUpdate> lastWorkTableUpdate(const std::string& table);

// Which rows a table of priority claims is unpacked from: the subject's
// stored patents (ApplMain), or the subject's rows of the working copy
// ApplMainTemp (records being edited or added before they are stored).
enum class PriorityRows { Stored, WorkingCopy };

// Inserts into `target` (an existing table with ApplPriority's columns,
// named by the caller from its own fixed words) the priority claims of the
// subject's rows, exactly as BuildApplPriority unpacks them; no progress,
// no transaction of its own, nothing emptied first, no record kept. One
// statement; gRs is not used. Throws DbError.
void fillPriorityClaims(velt::db::Connection& conn, const std::string& target, PriorityRows rows,
                        std::int32_t subjectId);

// Number of rows of a table (all rows), read through gRs. The name must be
// a plain table name (letters, digits, underscores); anything else raises
// velt::db::DbError before a statement is run.
std::int64_t CountTableRows(std::string_view tableName);

// Definitions of the nine working tables.
std::vector<TableDef> workTableDefinitions();

}  // namespace velt::mgr::charts
