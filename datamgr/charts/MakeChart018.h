#pragma once
// The builder of the inventor entry map CHT018, in two types:
//   A, the new-entry map (CHT018A, row/col/val): row 0 the chosen names in
//      list order (col 1..m), col 0 one row per year from the first to the
//      last application year of the chosen inventors' filtered patents
//      (every year between them too; one row "0" when none has a year), and
//      '1' where an inventor's first application year meets his column,
//      '0' elsewhere;
//   B, the entry-period map (CHT018B, Item/YearB): one row per distinct
//      (chosen inventor, application year), NULL for a patent without one.
// The inventors' (name, patent) rows come from the scratch table TempTb
// that the dialog filled (loadUnifiedNames) on the same connection. The
// subject's conditions: sel1 "Entry" (A) or "Period" (B), sel_conditions
// the chosen names. Only the chosen type's current and previous tables are
// written. One transaction on the calling thread's shared connection;
// throws (velt::db::DbError, std::invalid_argument for an empty choice or
// another type) and then nothing has changed.

#include "datamgr/charts/ChartItems.h"

#include <cstdint>
#include <string>

namespace velt::mgr::charts {

// "A" or "B".
void MakeChart018(std::int32_t subjectId, const std::string& chartType, const ChartChoice& choice);

}  // namespace velt::mgr::charts
