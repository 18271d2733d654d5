#include "datamgr/charts/MakeChart035.h"

#include "datamgr/charts/ChartQueries.h"
#include "datamgr/charts/PatentListMatrix.h"
#include "datamgr/core/charts/ChartStore.h"
#include "datamgr/core/db/ScratchTables.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/global/StringTable.h"
#include "platform/db/RowStream.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace velt::mgr::charts {

using velt::db::Variant;


void MakeChart035(std::int32_t subjectId, const YearRange& range, const ChartChoice& applicants,
                  const ChartChoice& years) {
    if (applicants.intSelCount() == 0 || years.intSelCount() == 0)
        throw std::invalid_argument("CHT035: nothing chosen");
    const std::string column = checkedYearColumn(range, "CHT035");
    ChartConditions conditions;
    conditions.sel1 = Variant(range.kind);
    conditions.sel2 = Variant(range.first);
    conditions.sel3 = Variant(range.last);
    conditions.selConditions = Variant(applicants.conditionList());
    conditions.selConditions1 = Variant(years.conditionList());
    conditions.cellNum = Variant(static_cast<int>(kApplicantYearHeadingColumns));
    velt::db::Connection& shared = sharedConn().conn();
    usePrivateScratchTables(shared);
    PatentListWriter writer("CHT035", {LoadResString(1020)}, years.strSelCode);
    storeChart(
        shared, "CHT035", subjectId, &conditions,
        [&](velt::db::Connection& conn) {
            stageKeys(KeyTable::TempTb1, applicants.strSelCode);
            stageKeys(KeyTable::TempTb2, years.strSelCode);
            // The subject's names (a row per patent and name, left without
            // an index by the dialog's load) are read once, each looked up
            // among the few chosen ones (CROSS JOIN keeps that order):
            // indexing all of them first cost more than the whole read.
            // The rows pass straight into the writer (a row per chosen
            // name, year and patent, tens of thousands of them): held as
            // values first, they cost some 4 % of the OK. None is NULL
            // (each is joined on), and the columns are texts.
            velt::db::RowStream rs(conn,
                                   "SELECT DISTINCT b.col_str, d.y, a.col_str1 FROM TempTb a CROSS JOIN TempTb1 b "
                                   "CROSS JOIN (SELECT appl_num, " + yearOf(column) + " AS y FROM ApplInfo) d "
                                   "CROSS JOIN TempTb2 c "
                                   "WHERE a.col_str = b.col_str AND a.col_str1 = d.appl_num AND c.col_str = d.y "
                                   "ORDER BY b.col_str, d.y, a.col_str1");
            std::vector<std::string> heading(1);
            while (rs.next()) {
                heading[0].assign(rs.text(0));
                writer.addRow(heading, std::string(rs.text(1)), std::string(rs.text(2)));
            }
            if (writer.rows() == 0)
                for (const std::string& name : applicants.strSelLabel) writer.addEmptyRow({name});
        },
        [&](velt::db::Connection& conn) { writer.write(conn); });
}

}  // namespace velt::mgr::charts
