/*
 * Counts how often two chosen codes meet on one patent and stores the result as a square matrix.
 * An empty choice or a missing level is refused before the database is touched. Inside the chart's
 * transaction the steps depend on their order: the chosen codes go into TempTb1, the insert into
 * TempTb is filtered by them, and the grouped join reads both tables. The counts then pass through
 * a map keyed by (row, column), from which the cells are written.
 */
#include "datamgr/charts/MakeChart027.h"

#include "datamgr/charts/ChartQueries.h"
#include "datamgr/core/charts/ChartStore.h"
#include "datamgr/core/db/ScratchTables.h"
#include "datamgr/core/global/ModuleState.h"
#include "platform/db/Recordset.h"

#include <map>
#include <stdexcept>

namespace velt::mgr::charts {

using velt::db::Variant;

void MakeChart027(std::int32_t subjectId, const CodeLevel& codes, const ChartChoice& choice) {
    const std::int64_t m = choice.intSelCount();
    if (m == 0) throw std::invalid_argument("CHT027: nothing chosen");
    if (techSchemeHasLevels(codes.family) && codes.levelText().empty())
        throw std::invalid_argument("CHT027: no level chosen");
    ChartConditions conditions;
    conditions.sel1 = Variant(codes.familyText());
    conditions.sel2 = Variant(codes.levelText());
    conditions.selConditions = Variant(choice.conditionList());
    velt::db::Connection& shared = sharedConn().conn();
    usePrivateScratchTables(shared);
    storeChart(shared, "CHT027", subjectId, &conditions, [&](velt::db::Connection& conn) {
        stageKeys(KeyTable::TempTb1, choice.strSelCode);
        conn.execute("DELETE FROM TempTb");
        useScratchIndexes(conn, "TempTb");
        // Only rows of chosen codes take part in the matrix: staging the
        // others too (most of the subject's rows) would cost the bulk of OK.
        conn.execute("INSERT INTO TempTb (col_str1, col_str) SELECT appl_num, code FROM (" +
                     patentCodesQuery(subjectId, codes, listRows(codes, true), false) +
                     ") WHERE code IN (SELECT col_str FROM TempTb1)");
        // For each chosen code r (each of its patents once) the rows of every
        // chosen code c on the same patents, under the staged codes.
        std::map<std::string, std::int64_t> position;
        // For the choice A, B, A the loop sets A to 3, B to 2 and A to 1, so the counts of A land
        // in row and column 1, while row and column 3 show "0" off the diagonal.
        for (std::int64_t k = m; k >= 1; --k) position[choice.strSelCode[k - 1]] = k;  // the first one wins
        std::map<std::pair<std::int64_t, std::int64_t>, std::int64_t> counts;
        // DISTINCT acts on the row side only, so repeated rows count in the column. With A and B
        // staged once each, a patent with one row of A and two of B adds 2 to (A, B) but 1 to (B,
        // A).
        velt::db::Recordset rs(conn,
                               "SELECT r.code, k.col_str, count(*) FROM "
                               "(SELECT DISTINCT t.col_str1 AS appl_num, s.col_str AS code FROM TempTb t, TempTb1 s "
                               "WHERE t.col_str = s.col_str) r, TempTb b, TempTb1 k "
                               "WHERE b.col_str1 = r.appl_num AND b.col_str = k.col_str GROUP BY r.code, k.col_str");
        for (; !rs.eof(); rs.moveNext()) {
            const auto row = position.find(rs.field(0).toString());
            const auto col = position.find(rs.field(1).toString());
            if (row != position.end() && col != position.end())
                counts[{row->second, col->second}] = rs.field(2).toInt64();
        }
        rs.close();

        std::vector<ChartCell> cells;
        // Two headers of m cells and the m by m body: 15 cells for m = 3. There is no cell (0, 0).
        cells.reserve(static_cast<std::size_t>(2 * m + m * m));
        for (std::int64_t k = 1; k <= m; ++k) {
            const Variant code(choice.strSelLabel[k - 1]);
            cells.push_back({k, 0, code});
            cells.push_back({0, k, code});
        }
        for (std::int64_t r = 1; r <= m; ++r) {
            for (std::int64_t c = 1; c <= m; ++c) {
                const auto found = counts.find({r, c});
                // The join pairs a code with itself too, so the map may hold a count for the
                // diagonal. It is passed over here, and the cell gets the four letters NULL as
                // text, not a database null.
                std::string val = r == c ? std::string("NULL")
                                         : (found == counts.end() ? std::string("0") : std::to_string(found->second));
                cells.push_back({r, c, Variant(std::move(val))});
            }
        }
        insertCells(conn, "CHT027", cells);
    });
}

}  // namespace velt::mgr::charts
