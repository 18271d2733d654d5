/*
 * Stores a two-row chart of how many names appear for the first time in each year of a range. The
 * range is checked first, then the unified names are loaded into TempTb, and the function handed
 * to storeChart queries that table and inserts the cells. The load has to come before the query,
 * which joins TempTb to ApplInfo on the patent number.
 */
#include "datamgr/charts/NewcomersPerYear.h"

#include "datamgr/charts/ChartQueries.h"
#include "datamgr/core/charts/ChartStore.h"
#include "datamgr/core/global/ModuleState.h"

#include <map>
#include <stdexcept>

namespace velt::mgr::charts {

using velt::db::Variant;

void storeNewcomersPerYear(const char* chartId, std::int32_t subjectId, std::int32_t rootId, const YearRange& range,
                           NameKind kind) {
    const std::optional<std::string> column = yearColumnOfKind(range.kind);
    // The isYear tests come first, so the text comparison here and std::stoi further down see only
    // what isYear accepts.
    if (column && (!isYear(range.first) || !isYear(range.last) || range.first > range.last))
        throw std::invalid_argument(std::string(chartId) + ": no year range \"" + range.first + "\"-\"" +
                                    range.last + "\"");
    if (column) loadUnifiedNames(subjectId, rootId, kind);
    ChartConditions conditions;
    conditions.sel1 = Variant(range.kind);
    conditions.sel2 = Variant(range.first);
    conditions.sel3 = Variant(range.last);
    storeChart(sharedConn().conn(), chartId, subjectId, &conditions, [&](velt::db::Connection& conn) {
        if (!column) return;
        // Each name's first year within the range, counted per year (each
        // patent read once, its names found by the scratch table's index).
        std::map<std::string, std::string> newcomers;
        // Used twice in the query: BETWEEN drops the patents outside the range before min() picks
        // a name's first year. With the range 2000 to 2005, a name with patents in 1998 and 2003
        // is counted in 2003.
        const std::string year = yearOf("b." + *column);
        readRows("SELECT first_year, count(*) FROM (SELECT c.col_str, min(" + year +
                     ") AS first_year FROM ApplInfo b CROSS JOIN TempTb c WHERE b.appl_num = c.col_str1 AND " + year +
                     " BETWEEN ? AND ? GROUP BY c.col_str) GROUP BY first_year",
                 {range.first, range.last}, [&](const velt::db::Recordset& rs) {
                     newcomers[rs.field(0).toString()] = rs.field(1).toString();
                 });
        std::vector<ChartCell> cells;
        std::int64_t col = 0;
        for (const std::string& y : yearsBetween(std::stoi(range.first), std::stoi(range.last))) {
            // The query gives no row for a year without newcomers, so the gap is filled here: with
            // newcomers in 2001 and 2003 only, column 1 still gets 2002 above "0".
            const auto found = newcomers.find(y);
            cells.push_back({0, col, Variant(y)});
            cells.push_back({1, col, Variant(found == newcomers.end() ? std::string("0") : found->second)});
            ++col;
        }
        insertCells(conn, chartId, cells);
    });
}

}  // namespace velt::mgr::charts
