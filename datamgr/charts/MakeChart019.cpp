#include "datamgr/charts/MakeChart019.h"

#include "datamgr/charts/ChartQueries.h"
#include "datamgr/charts/YearKinds.h"
#include "datamgr/core/db/ScratchTables.h"
#include "datamgr/core/global/ModuleState.h"

#include <stdexcept>

namespace velt::mgr::charts {

void MakeChart019(std::int32_t subjectId, MapType type, const ChartChoice& choice) {
    if (choice.intSelCount() == 0) throw std::invalid_argument("CHT019: nothing chosen");
    const std::string year = yearOf("b.appl_yr");
    // The chosen names stand in TempTb1; the pairs of the load in TempTb.
    const std::string body =
        " FROM SubjectAppl a, ApplInfo b, TempTb c, TempTb1 d WHERE a.subject_id = ? AND a.filter_flag = 1 "
        "AND a.appl_num = b.appl_num AND b.appl_num = c.col_str1 AND c.col_str = d.col_str";

    ChartConditions conditions;
    conditions.sel1 = velt::db::Variant(mapTypeWord(type));
    conditions.selConditions = velt::db::Variant(choice.conditionList());
    const std::string table = entryMapTable("CHT019", type);
    storeChart(sharedConn().conn(), table, subjectId, &conditions, [&](velt::db::Connection& conn) {
        // The names are looked up by the chosen ones: the index of names,
        // left away by the dialog's load, is made here.
        useScratchIndexes(conn, "TempTb");
        stageKeys(KeyTable::TempTb1, choice.strSelCode);
        if (type == MapType::NewEntry) {
            const std::vector<ItemYears> items = readItemYears(
                "SELECT d.col_str, min(" + year + "), max(" + year + ")" + body + " GROUP BY d.col_str", {subjectId});
            insertCells(conn, table, newEntryMapCells(entryColumns(choice), items));
        } else {
            const std::vector<ItemYear> pairs =
                readItemYearPairs("SELECT DISTINCT d.col_str, " + year + body, {subjectId});
            insertRows(conn, table, entryPeriodRows(choice, pairs, true));
        }
    });
}

}  // namespace velt::mgr::charts
