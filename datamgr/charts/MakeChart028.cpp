#include "datamgr/charts/MakeChart028.h"

#include "datamgr/charts/ChartQueries.h"
#include "datamgr/charts/ChartWoFrm.h"
#include "datamgr/core/charts/CitationTemp.h"
#include "datamgr/core/charts/WorkTables.h"
#include "datamgr/core/db/ScratchTables.h"
#include "datamgr/core/db/WorkScope.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/global/SqlHelpers.h"
#include "platform/db/DbError.h"

#include <vector>

namespace velt::mgr::charts {

using velt::db::Params;
using velt::db::Variant;

namespace {

// The blocks of CHT028Temp, by type, and the first of their three columns.
struct Block {
    int type;
    int firstColumn;
    bool firstRowOnly;
};
constexpr Block kBlocks[] = {{1, 0, false}, {0, 3, true}, {2, 6, false}};

// CHT028Temp is rebuilt for the patent, then each block's rows become three
// cells each, rows numbered from 0 per block in the order of the table.
void fillCitationCells(velt::db::Connection& conn, std::int32_t subjectId, std::string& applNum,
                       std::string& regNum) {
    RebuildCitationTemp(subjectId, applNum, regNum);
    std::vector<Params> rows;
    for (const Block& block : kBlocks) {
        std::int64_t row = 0;
        readRows(std::string("SELECT state, appl_num, assignees, ipc, reg_num FROM CHT028Temp WHERE type = ? "
                             "ORDER BY rowid") +
                     (block.firstRowOnly ? " LIMIT 1" : ""),
                 {block.type}, [&](const velt::db::Recordset& rs) {
                     const Variant state = rs.field(0);
                     if (state.isNull() || state.isEmpty())
                         throw velt::db::DbError("CHT028Temp holds a patent without a state: " + fieldText(rs, 1));
                     const Variant stateText(state.toString());
                     const std::string number = fieldText(rs, 1) + "(" + fieldText(rs, 4) + ")";
                     const Variant cells[3] = {Variant(number), Variant(fieldText(rs, 2)), Variant(fieldText(rs, 3))};
                     for (int k = 0; k < 3; ++k)
                         rows.push_back({Variant(static_cast<long long>(row)),
                                         Variant(static_cast<long long>(block.firstColumn + k)), SqlQuote(cells[k]),
                                         stateText});
                     ++row;
                 });
    }
    insertRows(conn, "CHT028", rows);
}

ChartConditions centreCondition(const std::string& applNum) {
    ChartConditions conditions;
    conditions.selConditions = Variant(applNum);
    return conditions;
}

}  // namespace

void storeCitationChart(std::int32_t subjectId, std::string& applNum, std::string& regNum) {
    velt::db::Connection& conn = sharedConn().conn();
    usePrivateScratchTables(conn);
    // The working tables the search reads are brought up to date first, each
    // in a unit of work of its own, with the steps the search would take:
    // rebuilt inside the chart's unit of work, their rows (ApplInfo's with
    // every patent's abstract and claims) went through its savepoint and
    // its one large commit as well, which cost about half as much again.
    // The search then finds them held, or builds one again should another
    // program have rebuilt it for its own subject meanwhile.
    BuildSubjectAppl(subjectId, 1);
    BuildApplInfo(subjectId, 1);
    BuildApplCitation(subjectId, 2);
    BuildApplAssignee(subjectId, 3);
    PrivateTableCopies copies(conn, {"CHT028Temp"});
    const ChartConditions conditions = centreCondition(applNum);
    try {
        // The neighbourhood is read in the unit of work of its rebuilds (a
        // few rows around one patent), which rebuilds a working table of the
        // file should another program have taken it: the chart is computed
        // in the unit of work that writes it, as that rebuild's writes must.
        WorkScope unit(conn);
        storeChart(conn, "CHT028", subjectId, &conditions,
                   [&](velt::db::Connection& c) { fillCitationCells(c, subjectId, applNum, regNum); });
        unit.commit();
    } catch (...) {
        closeSharedRsIfOpen();
        throw;
    }
}

std::int16_t MakeChart028(std::int32_t subjectId, const std::string& /*chartId*/, std::string& applNum,
                          std::string& regNum) {
    // The centre is kept as it came, before an empty number becomes
    // "UnKnown".
    const ChartConditions conditions = centreCondition(applNum);
    return runWoFrmChart({"CHT028", 0, {"CHT028Temp"}}, subjectId, &conditions, [&](velt::db::Connection& conn) {
        fillCitationCells(conn, subjectId, applNum, regNum);
        return true;
    });
}

}  // namespace velt::mgr::charts
