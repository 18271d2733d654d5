/*
 * Gathers the chart side's table definitions into one list and creates them in that order within a
 * single WorkScope. The tracking statements and ChartDef's rows follow once the tables exist,
 * since the inserts write to one of them. The commit comes last, after all three steps.
 */
#include "datamgr/core/charts/ChartSchema.h"

#include "datamgr/core/charts/ChartFamily.h"
#include "datamgr/core/charts/ChartStore.h"
#include "datamgr/core/charts/CitationTemp.h"
#include "datamgr/core/db/WorkScope.h"
#include "datamgr/core/charts/WorkTableState.h"
#include "datamgr/core/charts/WorkTables.h"
#include "datamgr/core/charts/YearFilter.h"

namespace velt::mgr::charts {

std::vector<TableDef> chartSideTables() {
    std::vector<TableDef> out = workTableDefinitions();
    for (TableDef& t : chartFamilyTables()) out.push_back(std::move(t));
    out.push_back(chartOwnerDefinition());
    out.push_back(citationTempDefinition());
    for (TableDef& t : yearFilterDefinitions()) out.push_back(std::move(t));
    return out;
}

void createChartTables(velt::db::Connection& conn) {
    WorkScope scope(conn);
    for (const TableDef& table : chartSideTables()) {
        for (const std::string& sql : createStatements(table)) conn.execute(sql);
    }
    for (const std::string& sql : workTableTrackingStatements()) conn.execute(sql);
    // The id is bound twice, as the new value and in the existence test, so a repeated run adds no
    // second row.
    for (const ChartFamily& family : chartFamilies())
        conn.execute(
            "INSERT INTO ChartDef (chart_id) SELECT ? WHERE NOT EXISTS "
            "(SELECT 1 FROM ChartDef WHERE chart_id = ?)",
            {family.chartId, family.chartId});
    scope.commit();
}

}  // namespace velt::mgr::charts
