/*
 * Counts the filtered patents per year with one grouped query and writes each result row as two
 * cells of one column. The conditions go to storeChart even when the kind has no year column; the
 * callback then returns before any cell is made.
 */
#include "datamgr/charts/MakeChart010.h"

#include "datamgr/charts/ChartQueries.h"
#include "datamgr/core/charts/ChartStore.h"
#include "datamgr/core/global/ModuleState.h"

#include <stdexcept>

namespace velt::mgr::charts {

using velt::db::Variant;

void MakeChart010(std::int32_t subjectId, const YearRange& range) {
    const std::optional<std::string> column = yearColumnOfKind(range.kind);
    // The range is checked only for a known kind. The bounds are compared as texts, which is the
    // order of time for years of equal length.
    if (column && (!isYear(range.first) || !isYear(range.last) || range.first > range.last))
        throw std::invalid_argument("CHT010: no year range \"" + range.first + "\"-\"" + range.last + "\"");
    ChartConditions conditions;
    conditions.sel1 = Variant(range.kind);
    conditions.sel2 = Variant(range.first);
    conditions.sel3 = Variant(range.last);
    storeChart(sharedConn().conn(), "CHT010", subjectId, &conditions, [&](velt::db::Connection& conn) {
        if (!column) return;
        std::vector<ChartCell> cells;
        // Advances per result row, not per calendar year: counts in 2001 and 2004 fill columns 0
        // and 1.
        std::int64_t col = 0;
        readRows("SELECT " + yearOf("b." + *column) +
                     " AS y, count(*) FROM SubjectAppl a, ApplInfo b WHERE a.subject_id = ? AND a.filter_flag = 1 "
                     "AND a.appl_num = b.appl_num AND y BETWEEN ? AND ? GROUP BY y ORDER BY y",
                 {subjectId, range.first, range.last}, [&](const velt::db::Recordset& rs) {
                     cells.push_back({0, col, rs.field(0)});
                     cells.push_back({1, col, Variant(rs.field(1).toString())});
                     ++col;
                 });
        insertCells(conn, "CHT010", cells);
    });
}

}  // namespace velt::mgr::charts
