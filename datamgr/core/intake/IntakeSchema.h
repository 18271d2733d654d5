#pragma once
// The tables and indexes that the intake and the filter need beyond the
// frame's schema: FilterItemInfo and FilterInfo (a subject's stored filter and
// its criteria, written by the filter dialog) and the indexes by which the
// per-number statements of a batch find a staged row (without them every such
// statement scans the staging table), and the table of the jobs whose hits
// wait for their analysis (shared/PendingAnalyses.h).

#include "datamgr/core/db/Schema.h"
#include "platform/db/Connection.h"

#include <vector>

namespace velt::mgr::intake {

const std::vector<schema::Table>& intakeTables();
const std::vector<schema::Index>& intakeIndexes();

// Creates what is missing of the above on the database (IF NOT EXISTS), so
// it may run on a new database and on one made before. Throws DbError.
void createIntakeTables(velt::db::Connection& conn);

}  // namespace velt::mgr::intake
