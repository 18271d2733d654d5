#include "datamgr/charts/NameYears.h"
#include "datamgr/core/db/ScratchTables.h"

#include "datamgr/charts/ChartQueries.h"
#include "datamgr/charts/NameUnification.h"
#include "datamgr/charts/FoldedNames.h"
#include "datamgr/charts/YearMatrix.h"
#include "datamgr/core/charts/ChartStore.h"
#include "datamgr/core/charts/KeptReads.h"
#include "datamgr/core/global/ModuleState.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace velt::mgr::charts {

using velt::db::Variant;

void readNameCounts(const std::string& yearColumn, const std::string& first, const std::string& last,
                    const std::function<void(const std::string& name, const std::string& count)>& row) {
    // TempTb holds only the subject's filtered patents, and ApplInfo the
    // subject's patents. The patents are read first and their names found
    // by TempTb's index of patents: reading the names in their order and
    // looking up each one's patent costs a search of ApplInfo per name, three
    // times the time. The names are counted here as they are read, in a
    // hash map, which spares the database sorting every name row for a
    // GROUP BY. A group of names equal but for case shows the spelling of
    // its first row (the smallest rowid), as the name order gave it.
    readJoinedNameCounts(
        "SELECT c.col_str, c.rowid FROM ApplInfo b CROSS JOIN TempTb c WHERE b.appl_num = c.col_str1 AND " +
            yearOf("b." + yearColumn) + " BETWEEN ? AND ?",
        {first, last}, "name counts", NamelessRows::Skipped,
        [&](const Variant& name, const std::string& count) { row(name.toString(), count); });
}

void storeNameYearMatrix(const char* chartId, std::int32_t subjectId, const YearRange& range, const ChartChoice& choice,
                         bool everyYear) {
    if (choice.intSelCount() == 0) throw std::invalid_argument(std::string(chartId) + ": nothing chosen");
    const std::optional<std::string> column = yearColumnOfKind(range.kind);
    if (column && (!isYear(range.first) || !isYear(range.last) || range.first > range.last))
        throw std::invalid_argument(std::string(chartId) + ": no year range \"" + range.first + "\"-\"" + range.last +
                                    "\"");
    ChartConditions conditions;
    conditions.selConditions = Variant(choice.conditionList());
    conditions.sel1 = Variant(range.kind);
    conditions.sel2 = Variant(range.first);
    conditions.sel3 = Variant(range.last);
    storeChart(sharedConn().conn(), chartId, subjectId, &conditions, [&](velt::db::Connection& conn) {
        if (!column) return;
        stageKeys(KeyTable::TempTb1, choice.strSelCode);
        // The names are looked up by the chosen ones: the index of names,
        // left away by the dialog's load, is made once here.
        useScratchIndexes(conn, "TempTb");
        // The staged name, so that each count comes back under the chosen
        // code itself.
        const std::vector<YearCount> counts =
            readYearCounts("SELECT " + yearOf("b." + *column) +
                               " AS y, d.col_str, count(*) FROM TempTb1 d, TempTb c, ApplInfo b "
                               "WHERE c.col_str = d.col_str AND b.appl_num = c.col_str1 AND y BETWEEN ? AND ? "
                               "GROUP BY y, d.col_str",
                           {range.first, range.last});
        const std::vector<std::string> years =
            everyYear ? yearsBetween(std::stoi(range.first), std::stoi(range.last)) : yearsWithCounts(counts);
        insertCells(conn, chartId, yearMatrixCells(choice, years, counts));
    });
}

}  // namespace velt::mgr::charts
