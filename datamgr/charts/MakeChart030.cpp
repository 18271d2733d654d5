/*
 * Counts, for each chosen inventor and applicant, the pairs of their rows that share a patent, and
 * stores the matrix with its two headers. TempTb and TempTb2 are input and must already hold the
 * (name, patent) rows on this same connection; TempTb1 and TempTb3 are refilled here with the
 * chosen names. One grouped join gives the counts, which pass through a map of list positions so
 * that pairs the join does not return can be written as "0".
 */
#include "datamgr/charts/MakeChart030.h"

#include "datamgr/core/charts/ChartStore.h"
#include "datamgr/core/db/ScratchTables.h"
#include "datamgr/core/global/ModuleState.h"
#include "platform/db/Recordset.h"

#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace velt::mgr::charts {

namespace {

// The first position of each code in the choice: a count lands there.
std::map<std::string, int> positions(const ChartChoice& choice) {
    // Positions count from 0, and emplace leaves an existing key alone: the choice X, Y, X gives X
    // = 0 and Y = 1. The repeated X keeps its header at 3, but its cells stay "0".
    std::map<std::string, int> out;
    for (int i = 0; i < choice.intSelCount(); ++i) out.emplace(choice.strSelCode[static_cast<std::size_t>(i)], i);
    return out;
}

}  // namespace

void MakeChart030(std::int32_t subjectId, const ChartChoice& inventors, const ChartChoice& applicants) {
    if (inventors.intSelCount() == 0) throw std::invalid_argument("CHT030: no inventor chosen");
    if (applicants.intSelCount() == 0) throw std::invalid_argument("CHT030: no applicant chosen");
    ChartConditions conditions;
    conditions.selConditions = velt::db::Variant(inventors.conditionList());
    conditions.selConditions1 = velt::db::Variant(applicants.conditionList());
    velt::db::Connection& shared = sharedConn().conn();
    usePrivateScratchTables(shared);
    storeChart(shared, "CHT030", subjectId, &conditions, [&](velt::db::Connection& conn) {
        // Only the two tables of chosen names are emptied. Clearing TempTb or TempTb2 here would
        // delete the rows that the join counts.
        conn.execute("DELETE FROM TempTb1");
        for (const std::string& code : inventors.strSelCode)
            conn.execute("INSERT INTO TempTb1 (col_str) VALUES (?)", {code});
        conn.execute("DELETE FROM TempTb3");
        for (const std::string& code : applicants.strSelCode)
            conn.execute("INSERT INTO TempTb3 (col_str) VALUES (?)", {code});
        const std::map<std::string, int> inventorAt = positions(inventors);
        const std::map<std::string, int> applicantAt = positions(applicants);
        // One grouped read: (inventor, applicant, pairs on one patent).
        std::map<std::pair<int, int>, std::int64_t> counts;  // (applicant, inventor)
        // DISTINCT keeps a name chosen twice from doubling its counts. Repeated rows in TempTb and
        // TempTb2 do multiply: an inventor standing twice and an applicant standing three times on
        // one patent give 6.
        velt::db::Recordset rs(conn,
                               "SELECT b.col_str, d.col_str, count(*) FROM TempTb a, "
                               "(SELECT DISTINCT col_str FROM TempTb1) b, TempTb2 c, "
                               "(SELECT DISTINCT col_str FROM TempTb3) d "
                               "WHERE a.col_str1 = c.col_str1 AND a.col_str = b.col_str AND c.col_str = d.col_str "
                               "GROUP BY b.col_str, d.col_str");
        for (; !rs.eof(); rs.moveNext()) {
            const auto j = inventorAt.find(rs.field(0).toString());
            const auto k = applicantAt.find(rs.field(1).toString());
            // The maps compare names exactly, byte for byte, so a returned name without an equal
            // in the choice has no cell and is left out.
            if (j == inventorAt.end() || k == applicantAt.end()) continue;
            // The applicant comes first in the key because applicants are the rows of the chart,
            // although the query returns the inventor first.
            counts[{k->second, j->second}] = rs.field(2).toInt64();
        }
        const int nI = inventors.intSelCount();
        const int nA = applicants.intSelCount();
        std::vector<ChartCell> cells;
        for (int j = 1; j <= nI; ++j)
            cells.push_back({0, j, velt::db::Variant(inventors.strSelLabel[static_cast<std::size_t>(j - 1)])});
        for (int k = 1; k <= nA; ++k)
            cells.push_back({k, 0, velt::db::Variant(applicants.strSelLabel[static_cast<std::size_t>(k - 1)])});
        for (int j = 1; j <= nI; ++j) {
            for (int k = 1; k <= nA; ++k) {
                // Cells are numbered from 1 and positions from 0, hence the shift: cell (2, 1)
                // reads the count of the second applicant and first inventor under {1, 0}.
                const auto found = counts.find({k - 1, j - 1});
                cells.push_back({k, j, velt::db::Variant(std::to_string(found == counts.end() ? 0 : found->second))});
            }
        }
        insertCells(conn, "CHT030", cells);
    });
}

}  // namespace velt::mgr::charts
