#pragma once
// A subject's filter condition may test the priority dates of its patents
// through a sub-select on ApplPriority ("appl_num IN (SELECT appl_num FROM
// ApplPriority WHERE ...)"). The shared working table ApplPriority holds the
// subject that a chart or the filter dialog built it for last, which is any
// subject by the time a stored condition is evaluated again (a save, an
// intake, the record editor's test of a new patent): evaluated against it,
// the condition would judge the subject's patents by another subject's
// priorities.
//
// withSubjectApplPriority gives the evaluation a table of its own: for the
// time of `evaluate`, ApplPriority on the calling thread's shared connection
// is a TEMP table of that name holding exactly the priority claims of the
// subject being tested. SQLite looks an unqualified name up in the
// connection's TEMP schema first, so the condition's sub-select reads it
// without a word changed; the shared table is neither read nor written, and
// no other connection sees the private one. It is made inside the caller's
// transaction when one is open (a batch that re-applies its subjects'
// filters), otherwise outside any write transaction (a TEMP table takes no
// lock of the shared file), and it is dropped when `evaluate` returns or
// throws. A private ApplPriority that the connection had already is set
// aside meanwhile and put back afterwards.
//
// Every evaluation of a stored filter condition outside the filter dialog
// goes through here (ApplyFilter; the record editor's filter test of a
// patent it adds, with PriorityRows::WorkingCopy since that patent is not
// stored yet). The filter dialog itself counts against the shared table,
// which it rebuilds for its subject once per opening and counts on held
// steady against other programs (WorkTableUse.h).
//
// Threads: the calling thread's shared connection (gConn), which must be
// open. Errors: DbError from building the table, or whatever `evaluate`
// throws; the private table is gone either way.

#include "datamgr/core/charts/WorkTables.h"

#include <cstdint>
#include <functional>
#include <string_view>

namespace velt::mgr::charts {

// True when the condition names ApplPriority (ASCII case ignored), that is
// when its evaluation needs the subject's priority claims.
bool readsApplPriority(std::string_view condition);

// Runs `evaluate` with ApplPriority holding the priority claims of the
// subject's rows (`rows`: stored patents or the working copy), as described
// above. When the condition does not read ApplPriority, `evaluate` simply
// runs and nothing is built.
void withSubjectApplPriority(std::int32_t subjectId, std::string_view condition,
                             const std::function<void()>& evaluate, PriorityRows rows = PriorityRows::Stored);

}  // namespace velt::mgr::charts
