/*
 * Counts the chosen codes by year, with patentCodesQuery as the subquery that pairs patents with
 * codes. Choice, level and range are checked before storeChart is called. In the callback the
 * codes are staged first, then joined, and yearMatrixCells turns the counts into cells.
 */
#include "datamgr/charts/MakeChart014.h"

#include "datamgr/charts/ChartQueries.h"
#include "datamgr/charts/YearMatrix.h"
#include "datamgr/core/charts/ChartStore.h"
#include "datamgr/core/global/ModuleState.h"

#include <stdexcept>

namespace velt::mgr::charts {

using velt::db::Variant;

void MakeChart014(std::int32_t subjectId, const YearRange& range, const CodeLevel& codes, const ChartChoice& choice) {
    if (choice.intSelCount() == 0) throw std::invalid_argument("CHT014: nothing chosen");
    if (techSchemeHasLevels(codes.family) && codes.levelText().empty())
        throw std::invalid_argument("CHT014: no level chosen");
    const std::optional<std::string> column = yearColumnOfKind(range.kind);
    if (column && (!isYear(range.first) || !isYear(range.last) || range.first > range.last))
        throw std::invalid_argument("CHT014: no year range \"" + range.first + "\"-\"" + range.last + "\"");
    ChartConditions conditions;
    conditions.selConditions = Variant(choice.conditionList());
    conditions.sel1 = Variant(range.kind);
    conditions.sel2 = Variant(range.first);
    conditions.sel3 = Variant(range.last);
    // The year kind and range take sel1 to sel3 here, so family and level sit in sel4 and sel5,
    // not in sel1 and sel2 as for CHT008.
    conditions.sel4 = Variant(codes.familyText());
    conditions.sel5 = Variant(codes.levelText());
    storeChart(sharedConn().conn(), "CHT014", subjectId, &conditions, [&](velt::db::Connection& conn) {
        // Returns before the staging, unlike CHT011, so a kind without a year column leaves TempTb
        // as it was.
        if (!column) return;
        stageKeys(KeyTable::TempTb, choice.strSelCode);
        // The staged code, so that each count comes back under the chosen
        // code itself.
        const std::vector<YearCount> counts =
            readYearCounts("SELECT " + yearOf("c." + *column) + " AS y, d.col_str, count(*) FROM (" +
                               patentCodesQuery(subjectId, codes, CodeRows::EveryRow, true) +
                               ") p, ApplInfo c, TempTb d WHERE c.appl_num = p.appl_num AND y BETWEEN ? AND ? "
                               "AND p.code = d.col_str GROUP BY y, d.col_str",
                           {range.first, range.last});
        insertCells(conn, "CHT014", yearMatrixCells(choice, yearsWithCounts(counts), counts));
    });
}

}  // namespace velt::mgr::charts
