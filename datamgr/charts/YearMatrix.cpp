/*
 * Turns grouped counts into the cells of an item-by-year matrix. readYearCounts reads the rows,
 * yearsWithCounts can derive the columns from them, and yearMatrixCells places each count by
 * looking up its key among the chosen codes and its year among the columns. Nothing is kept
 * between the calls.
 */
#include "datamgr/charts/YearMatrix.h"

#include "datamgr/charts/ChartQueries.h"

#include <map>
#include <set>

namespace velt::mgr::charts {

using velt::db::Variant;

std::vector<ChartCell> yearMatrixCells(const ChartChoice& choice, const std::vector<std::string>& years,
                                       const std::vector<YearCount>& counts) {
    const std::int64_t rows = choice.intSelCount();
    const std::int64_t cols = static_cast<std::int64_t>(years.size());
    std::vector<ChartCell> cells;
    // Two items and three years make 2 + 3 + 2 * 3 = 11 cells.
    cells.reserve(static_cast<std::size_t>(rows + cols + rows * cols));
    for (std::int64_t i = 1; i <= rows; ++i) cells.push_back({i, 0, Variant(choice.strSelLabel[i - 1])});
    for (std::int64_t j = 1; j <= cols; ++j) cells.push_back({0, j, Variant(years[j - 1])});

    // Every pair of a matching row and column takes the count.
    std::multimap<std::string, std::int64_t> rowOfKey;
    // A multimap keeps both rows when a code is chosen twice, so each shows the count. Rows and
    // columns count from 1, the vectors from 0, hence the i - 1.
    for (std::int64_t i = 1; i <= rows; ++i) rowOfKey.emplace(choice.strSelCode[i - 1], i);
    std::multimap<std::string, std::int64_t> colOfYear;
    for (std::int64_t j = 1; j <= cols; ++j) colOfYear.emplace(years[j - 1], j);
    std::map<std::pair<std::int64_t, std::int64_t>, std::int64_t> value;
    for (const YearCount& c : counts) {
        const auto keys = rowOfKey.equal_range(c.key);
        const auto yearCols = colOfYear.equal_range(c.year);
        // The count is assigned, not added: a second entry with the same year and key would
        // replace the first, so the read has to group by both.
        for (auto r = keys.first; r != keys.second; ++r)
            for (auto y = yearCols.first; y != yearCols.second; ++y) value[{r->second, y->second}] = c.count;
    }
    for (std::int64_t i = 1; i <= rows; ++i) {
        for (std::int64_t j = 1; j <= cols; ++j) {
            // The lookup runs over every pair, so a cell without a count is still written, as "0".
            const auto found = value.find({i, j});
            cells.push_back({i, j, Variant(found == value.end() ? std::string("0") : std::to_string(found->second))});
        }
    }
    return cells;
}

std::vector<std::string> yearsWithCounts(const std::vector<YearCount>& counts) {
    std::set<std::string> years;
    // The set drops duplicates and sorts as text, which for four-digit years is ascending order.
    for (const YearCount& c : counts) years.insert(c.year);
    return {years.begin(), years.end()};
}

std::vector<YearCount> readYearCounts(const std::string& sql, const velt::db::Params& params) {
    std::vector<YearCount> counts;
    readRows(sql, params, [&](const velt::db::Recordset& rs) {
        // Grouping can yield a NULL year or key as a row of its own; it belongs to no column or
        // item.
        if (rs.field(0).isNull() || rs.field(1).isNull()) return;
        counts.push_back({rs.field(0).toString(), rs.field(1).toString(), rs.field(2).toInt64()});
    });
    return counts;
}

}  // namespace velt::mgr::charts
