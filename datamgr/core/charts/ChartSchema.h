#pragma once
// The tables of the chart side of the data manager, made with a new
// analysis database: the nine working analysis tables, the chart table
// family of every chart with CHT100, the owners of the current chart tables
// (ChartOwner), the citation working table CHT028Temp, FilterGlobal and
// ChartDef (one row per chart id), and the record of what each working
// table holds with its triggers (WorkTableState.h).

#include "datamgr/core/charts/TableDef.h"
#include "platform/db/Connection.h"

#include <vector>

namespace velt::mgr::charts {

// Every table definition above, in creation order.
std::vector<TableDef> chartSideTables();

// Creates the tables that do not exist yet and ChartDef's rows that are
// missing, so that running it again does no harm. Runs in one unit of work
// (see WorkScope). Throws velt::db::DbError.
void createChartTables(velt::db::Connection& conn);

}  // namespace velt::mgr::charts
