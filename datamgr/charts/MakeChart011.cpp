/*
 * Builds a matrix of chosen countries against years. The arguments are checked first; then, inside
 * the storeChart callback, the chosen codes are staged in TempTb, one query counts per year and
 * code, and yearMatrixCells lays the counts out. The staging has to precede the query, which joins
 * the staged codes.
 */
#include "datamgr/charts/MakeChart011.h"

#include "datamgr/charts/ChartQueries.h"
#include "datamgr/charts/MakeChart005.h"
#include "datamgr/charts/YearMatrix.h"
#include "datamgr/core/charts/ChartStore.h"
#include "datamgr/core/global/ModuleState.h"

#include <stdexcept>

namespace velt::mgr::charts {

using velt::db::Variant;

void MakeChart011(std::int32_t subjectId, const std::string& countryKind, const YearRange& range,
                  const ChartChoice& choice) {
    if (countryKind != kApplicationCountry && countryKind != kPriorityCountry)
        throw std::invalid_argument("CHT011: no kind of country \"" + countryKind + "\"");
    if (choice.intSelCount() == 0) throw std::invalid_argument("CHT011: nothing chosen");
    const std::optional<std::string> column = yearColumnOfKind(range.kind);
    if (column && (!isYear(range.first) || !isYear(range.last) || range.first > range.last))
        throw std::invalid_argument("CHT011: no year range \"" + range.first + "\"-\"" + range.last + "\"");
    ChartConditions conditions;
    conditions.selConditions = Variant(choice.conditionList());
    conditions.sel1 = Variant(range.kind);
    conditions.sel2 = Variant(range.first);
    conditions.sel3 = Variant(range.last);
    conditions.opNation = Variant(countryKind);
    storeChart(sharedConn().conn(), "CHT011", subjectId, &conditions, [&](velt::db::Connection& conn) {
        stageKeys(KeyTable::TempTb, choice.strSelCode);
        // A kind without a year column leaves nothing to query, so no cells are inserted, while
        // the conditions were still handed to storeChart.
        if (!column) return;
        // The staged code, so that each count comes back under the chosen
        // code itself.
        const std::string tables = countryKind == kApplicationCountry
                                       ? " FROM SubjectAppl a, ApplInfo b, TempTb d"
                                       : " FROM SubjectAppl a, ApplInfo b, ApplPriority c, TempTb d";
        // Both branches match the country against the staged code. The priority table also needs
        // its own tie to the patent, or every priority would pair with every patent.
        const std::string join = countryKind == kApplicationCountry
                                     ? " AND b.appl_country = d.col_str"
                                     : " AND b.appl_num = c.appl_num AND c.priority_country = d.col_str";
        // The parameters follow the question marks: subject, first year, last year. SQLite accepts
        // the alias y in WHERE, so the year expression is written once.
        const std::vector<YearCount> counts = readYearCounts(
            "SELECT " + yearOf("b." + *column) + " AS y, d.col_str, count(*)" + tables +
                " WHERE a.subject_id = ? AND a.filter_flag = 1 AND a.appl_num = b.appl_num AND y BETWEEN ? AND ?" +
                join + " GROUP BY y, d.col_str",
            {subjectId, range.first, range.last});
        // With counts in 2001 and 2003 alone, a range from 2000 to 2005 gives two year columns.
        insertCells(conn, "CHT011", yearMatrixCells(choice, yearsWithCounts(counts), counts));
    });
}

}  // namespace velt::mgr::charts
