#include "datamgr/charts/MakeChart015.h"

#include "datamgr/charts/ChartQueries.h"
#include "datamgr/charts/NameUnification.h"
#include "datamgr/core/charts/ChartStore.h"
#include "datamgr/core/global/ModuleState.h"

#include <map>
#include <stdexcept>

namespace velt::mgr::charts {

using velt::db::Variant;

void MakeChart015(std::int32_t subjectId, std::int32_t rootId, const YearRange& range) {
    const std::optional<std::string> column = yearColumnOfKind(range.kind);
    if (column && (!isYear(range.first) || !isYear(range.last) || range.first > range.last))
        throw std::invalid_argument("CHT015: no year range \"" + range.first + "\"-\"" + range.last + "\"");
    if (column) loadUnifiedNames(subjectId, rootId, NameKind::Applicants);
    ChartConditions conditions;
    conditions.sel1 = Variant(range.kind);
    conditions.sel2 = Variant(range.first);
    conditions.sel3 = Variant(range.last);
    storeChart(sharedConn().conn(), "CHT015", subjectId, &conditions, [&](velt::db::Connection& conn) {
        if (!column) return;
        // Each applicant's first year within the range, counted per year.
        std::map<std::string, std::string> newcomers;
        readRows("SELECT first_year, count(*) FROM (SELECT c.col_str, min(" + yearOf("b." + *column) +
                     ") AS first_year FROM TempTb c, ApplInfo b WHERE b.appl_num = c.col_str1 AND " +
                     yearOf("b." + *column) + " BETWEEN ? AND ? GROUP BY c.col_str) GROUP BY first_year",
                 {range.first, range.last}, [&](const velt::db::Recordset& rs) {
                     newcomers[rs.field(0).toString()] = rs.field(1).toString();
                 });
        std::vector<ChartCell> cells;
        std::int64_t col = 0;
        for (const std::string& year : yearsBetween(std::stoi(range.first), std::stoi(range.last))) {
            const auto found = newcomers.find(year);
            cells.push_back({0, col, Variant(year)});
            cells.push_back({1, col, Variant(found == newcomers.end() ? std::string("0") : found->second)});
            ++col;
        }
        insertCells(conn, "CHT015", cells);
    });
}

}  // namespace velt::mgr::charts
