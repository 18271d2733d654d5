/*
 * Counts patents by country and applicant with one grouped join and lays the result out as a full
 * matrix with its heads. The arguments are checked and the conditions gathered before storeChart
 * is called; its callback stages the applicants, reads the counts and writes the cells. The chosen
 * applicants narrow the join itself through TempTb1, while the nations are narrowed only in the
 * reading loop, by looking up each country's row number.
 */
#include "datamgr/charts/MakeChart022.h"

#include "datamgr/charts/ChartQueries.h"
#include "datamgr/core/charts/ChartStore.h"
#include "datamgr/core/db/ScratchTables.h"
#include "datamgr/core/global/ModuleState.h"
#include "platform/db/Recordset.h"

#include <map>
#include <stdexcept>

namespace velt::mgr::charts {

using velt::db::Variant;

void MakeChart022(std::int32_t subjectId, const std::string& nationKind, const ChartChoice& applicants,
                  const ChartChoice& nations) {
    const std::int64_t k1 = applicants.intSelCount();
    const std::int64_t k2 = nations.intSelCount();
    if (k1 == 0 || k2 == 0) throw std::invalid_argument("CHT022: nothing chosen");
    // Once the check below has passed, a false byPriority can only mean the application country.
    const bool byPriority = nationKind == kNationByPriority;
    if (!byPriority && nationKind != kNationByApplication)
        throw std::invalid_argument("CHT022: no nation kind \"" + nationKind + "\"");
    ChartConditions conditions;
    conditions.sel1 = Variant(nationKind);
    conditions.selConditions = Variant(applicants.conditionList());
    conditions.selConditions1 = Variant(nations.conditionList());
    velt::db::Connection& shared = sharedConn().conn();
    usePrivateScratchTables(shared);
    storeChart(shared, "CHT022", subjectId, &conditions, [&](velt::db::Connection& conn) {
        // The names are looked up by the chosen ones: the indexes, left
        // away by the dialog's load, are made here.
        useScratchIndexes(conn, "TempTb");
        stageKeys(KeyTable::TempTb1, applicants.strSelCode);
        // Both maps are filled from the last position to the first, so a repeated code ends at its
        // lowest one: for X, Y, X the third entry sets X to 3 and the first sets it back to 1.
        std::map<std::string, std::int64_t> column;
        for (std::int64_t j = k1; j >= 1; --j) column[applicants.strSelCode[j - 1]] = j;  // the first one wins
        std::map<std::string, std::int64_t> row;
        for (std::int64_t i = k2; i >= 1; --i) row[nations.strSelCode[i - 1]] = i;
        // Each source brings its own WHERE, so the shared conditions below can all start with AND.
        // Both tables take the alias b, which the join on appl_num relies on.
        const std::string source = byPriority ? "ApplPriority b, Country c WHERE b.priority_country = c.country_code"
                                              : "ApplInfo b, Country c WHERE b.appl_country = c.country_code";
        std::map<std::pair<std::int64_t, std::int64_t>, std::int64_t> counts;
        velt::db::Recordset rs(conn,
                               "SELECT c.country_code, e.col_str, count(*) FROM SubjectAppl a, TempTb d, TempTb1 e, " +
                                   source +
                                   " AND a.subject_id = ? AND a.filter_flag = 1 AND a.appl_num = b.appl_num "
                                   "AND b.appl_num = d.col_str1 AND d.col_str = e.col_str "
                                   "GROUP BY c.country_code, e.col_str",
                               {subjectId});
        for (; !rs.eof(); rs.moveNext()) {
            const auto i = row.find(rs.field(0).toString());
            const auto j = column.find(rs.field(1).toString());
            // A country outside the choice has no row number, and its count is dropped here.
            if (i != row.end() && j != column.end()) counts[{i->second, j->second}] = rs.field(2).toInt64();
        }
        // Ends the read before the inserts run on the same connection.
        rs.close();

        std::vector<ChartCell> cells;
        // The exact number of cells: 3 applicants and 2 nations need 3 + 2 heads and 6 counts, 11
        // in all. The corner (0, 0) gets no cell.
        cells.reserve(static_cast<std::size_t>(k1 + k2 + k1 * k2));
        for (std::int64_t j = 1; j <= k1; ++j) cells.push_back({0, j, Variant(applicants.strSelLabel[j - 1])});
        for (std::int64_t i = 1; i <= k2; ++i) cells.push_back({i, 0, Variant(nations.strSelLabel[i - 1])});
        for (std::int64_t i = 1; i <= k2; ++i) {
            for (std::int64_t j = 1; j <= k1; ++j) {
                // The query returns no group for a pair without patents, so a missing entry stands
                // for zero.
                const auto found = counts.find({i, j});
                cells.push_back({i, j, Variant(found == counts.end() ? std::string("0") : std::to_string(found->second))});
            }
        }
        insertCells(conn, "CHT022", cells);
    });
}

}  // namespace velt::mgr::charts
