#pragma once
// A subject's stored filter (FilterItemInfo.where_syntax, an SQL condition
// over the columns of ApplMain written by the filter dialog) marks the
// records that every analysis reads: filter_flag 1. These procedures set
// that mark and the subject's counts, and copy a subject's filtered records
// into the working copy ApplMainTemp for the list and citation charts.
//
// They run on the caller's thread and its shared connection, inside the
// caller's transaction when one is open (as a savepoint of it), else in a
// write transaction of their own, so that no other program sees the flags
// half set or the working copy half filled.

#include "datamgr/core/intake/StagingTable.h"
#include "platform/db/Connection.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace velt::mgr::intake {

struct FilterResult {
    bool applied = true;
    std::string error;  // the database's reason when not applied
    explicit operator bool() const { return applied; }
};

// Sets filter_flag of every ApplMain row of the subject from its stored
// condition (all rows pass when it has none) and writes cnt_total,
// cnt_filtered and status (0 with records, 2 without) into its
// ArcSubjectTree row.
//
// The stored condition is evaluated only in a query that can do nothing but
// read, giving the subject's rows that pass; the flags are then written by a
// statement of ours restricted to the subject, so no condition can change
// another subject's rows or anything else. A condition that is not one
// expression (it closes a parenthesis it did not open, holds a comment or a
// ";"), or that the database rejects, changes nothing: flags and counts stay
// as they were and the result carries the reason, for the caller to show.
// A condition that tests priority dates (a sub-select on ApplPriority) is
// evaluated against the subject's own priority claims, never against
// whatever subject the shared working table holds
// (withSubjectApplPriority, core/charts/SubjectPriorities.h). Then the busy state is ended when no caller's
// transaction is open (the filter dialog's case; inside a batch the batch owns the busy state and must not wait on the
// main program while it holds the write lock). When the failure has also ended the caller's transaction (the database
// rolled it back), the error is thrown instead, so that the batch fails
// rather than going on outside any transaction.
FilterResult ApplyFilter(std::int32_t subjectId);

// The same after a batch stored rows into the subject or took rows out of
// it: only the subject's rows whose number is staged in `staged` are
// evaluated again (the others keep the mark the last ApplyFilter gave them,
// since neither they nor the condition changed), and the counts are taken
// again from the subject's index. The work is that of the batch, whatever
// the subject's size.
FilterResult ApplyFilterToStaged(std::int32_t subjectId, StagingTable staged);

// The same over the subject's rows stored after the row `lastOldRow` (the
// copies a batch has just put in place of the subject's old ones): those
// rows are found by their row numbers, without probing the subject's index
// for every staged number.
FilterResult ApplyFilterToRowsAfter(std::int32_t subjectId, std::int64_t lastOldRow);

// The expression giving `column` (a patent_class) with the codes 11, 12, 21,
// 22, 31, 32 as their names, as ApplMainTemp holds them; its parameters
// (the names) are appended to `params`.
std::string patentKindNameSql(const std::string& column, velt::db::Params& params);

// ApplMainTemp := the subject's rows with filter_flag 1, in the order they
// were stored, with the patent-class codes 11, 12, 21, 22, 31, 32 replaced
// by their names. Opens the connection when there is none. A failure leaves
// ApplMainTemp as it was, ends the busy state and is not reported.
void FillApplMainTemp(std::int32_t subjectId);

// The same fill for a caller whose own unit of work it joins (the chart
// builders): the connection must be open; a failure undoes the fill and is
// raised (velt::db::DbError).
void RefillApplMainTemp(std::int32_t subjectId);

// ApplMainTemp := root_id, subject_id, appl_num and reg_num of the subject's
// rows with filter_flag 1; the other columns stay empty. Failures as above;
// false after one.
bool FillApplMainTempKeys(std::int32_t subjectId);

// For tests only: called on the filling thread each time one of the three
// fills above has ended its unit of work (which may be a savepoint of the
// caller's transaction), done or failed: the moment between the fill and
// the caller's reading of ApplMainTemp, where a test lets another program
// refill the table. Per thread; an empty function (the default) for none.
void setWorkingCopyFilledObserver(std::function<void()> observer);

}  // namespace velt::mgr::intake
