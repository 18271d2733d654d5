/*
 * Stores a matrix of chosen names (columns) by chosen codes (rows), with one writer serving both
 * CHT031 and CHT032. The names are staged in TempTb1 and joined in the database with the (name,
 * patent) rows that TempTb must already hold on this connection. The codes are not staged: the
 * query groups by every code it meets at the level, and the chosen ones are picked out in memory.
 * The cells are then written from the map, with "0" for pairs without a count.
 */
#include "datamgr/charts/MakeChart032.h"

#include "datamgr/charts/ChartQueries.h"
#include "datamgr/core/charts/ChartStore.h"
#include "datamgr/core/db/ScratchTables.h"
#include "datamgr/core/global/ModuleState.h"
#include "platform/db/Recordset.h"
#include "platform/text/AsciiCase.h"

#include <map>
#include <stdexcept>

namespace velt::mgr::charts {

using velt::db::Variant;

void MakeChart032(std::int32_t subjectId, const CodeLevel& codes, const ChartChoice& applicants,
                  const ChartChoice& chosenCodes) {
    storeNamesByCodeMatrix("CHT032", subjectId, codes, applicants, chosenCodes);
}

// The chart id names the stored chart and opens the texts of the exceptions; nothing else depends
// on it. The parameter called applicants holds whichever names form the columns, inventors for
// CHT031.
void storeNamesByCodeMatrix(const char* chartId, std::int32_t subjectId, const CodeLevel& codes,
                            const ChartChoice& applicants, const ChartChoice& chosenCodes) {
    const std::int64_t a = applicants.intSelCount();
    const std::int64_t c = chosenCodes.intSelCount();
    if (a == 0 || c == 0) throw std::invalid_argument(std::string(chartId) + ": nothing chosen");
    if (techSchemeHasLevels(codes.family) && codes.levelText().empty())
        throw std::invalid_argument(std::string(chartId) + ": no level chosen");
    ChartConditions conditions;
    conditions.sel1 = Variant(codes.familyText());
    conditions.sel2 = Variant(codes.levelText());
    conditions.selConditions = Variant(applicants.conditionList());
    conditions.selConditions1 = Variant(chosenCodes.conditionList());
    velt::db::Connection& shared = sharedConn().conn();
    usePrivateScratchTables(shared);
    storeChart(shared, chartId, subjectId, &conditions, [&](velt::db::Connection& conn) {
        stageKeys(KeyTable::TempTb1, applicants.strSelCode);
        std::map<std::string, std::int64_t> column;
        // Running backwards lets the lowest position overwrite the others: for X, Y, X the counts
        // of X go to column 1 and column 3 shows "0".
        for (std::int64_t i = a; i >= 1; --i) column[applicants.strSelCode[i - 1]] = i;  // the first one wins
        std::map<std::pair<std::int64_t, std::int64_t>, std::int64_t> counts;
        // The count is of joined rows, not of patents. With a name staged once, a patent that has
        // two rows of that name in TempTb and three rows of one code adds 6 to their cell.
        velt::db::Recordset rs(conn,
                               "SELECT d.col_str, p.code, count(*) FROM (" +
                                   patentCodesQuery(subjectId, codes, CodeRows::EveryRow, false) +
                                   ") p, TempTb c, TempTb1 d WHERE c.col_str1 = p.appl_num AND c.col_str = d.col_str "
                                   "GROUP BY d.col_str, p.code",
                               {});
        for (; !rs.eof(); rs.moveNext()) {
            // A row without a code belongs to no chosen code, so it is dropped before its value is
            // turned into text.
            if (rs.field(1).isNull()) continue;
            const auto col = column.find(rs.field(0).toString());
            if (col == column.end()) continue;
            // Codes compare as the database compares them.
            const std::string code = rs.field(1).toString();
            // The first equal code takes the count and ends the search. If the choice holds both
            // a01b and A01B, the later one's row stays "0". A code that was not chosen runs
            // through the loop without effect.
            for (std::int64_t j = 1; j <= c; ++j) {
                if (velt::text::equalsIgnoreAsciiCase(chosenCodes.strSelCode[j - 1], code)) {
                    // Adding matters should two groups differ only in ASCII case: counts of 2 and
                    // 3 then make 5 in one cell, where an assignment would keep just the last.
                    counts[{j, col->second}] += rs.field(2).toInt64();
                    break;
                }
            }
        }
        rs.close();

        std::vector<ChartCell> cells;
        // Both headers and the body: 2 names and 3 codes give 2 + 3 + 6 = 11 cells.
        cells.reserve(static_cast<std::size_t>(a + c + a * c));
        for (std::int64_t i = 1; i <= a; ++i) cells.push_back({0, i, Variant(applicants.strSelLabel[i - 1])});
        for (std::int64_t j = 1; j <= c; ++j) cells.push_back({j, 0, Variant(chosenCodes.strSelLabel[j - 1])});
        for (std::int64_t i = 1; i <= a; ++i) {
            for (std::int64_t j = 1; j <= c; ++j) {
                // The key is (code, name), the same order as the cell's row and column, and both
                // already count from 1, so no shift is needed.
                const auto found = counts.find({j, i});
                cells.push_back({j, i, Variant(found == counts.end() ? std::string("0") : std::to_string(found->second))});
            }
        }
        insertCells(conn, chartId, cells);
    });
}

}  // namespace velt::mgr::charts
