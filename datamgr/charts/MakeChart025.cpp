#include "datamgr/charts/MakeChart025.h"

#include "datamgr/core/charts/ChartStore.h"
#include "datamgr/core/db/ScratchTables.h"
#include "datamgr/core/global/ModuleState.h"
#include "platform/db/Recordset.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace velt::mgr::charts {

void MakeChart025(std::int32_t subjectId, const ChartChoice& choice) {
    const int m = choice.intSelCount();
    if (m == 0) throw std::invalid_argument("CHT025: nothing chosen");
    ChartConditions conditions;
    conditions.selConditions = velt::db::Variant(choice.conditionList());
    velt::db::Connection& shared = sharedConn().conn();
    usePrivateScratchTables(shared);
    storeChart(shared, "CHT025", subjectId, &conditions, [&](velt::db::Connection& conn) {
        conn.execute("DELETE FROM TempTb1");
        for (const std::string& name : choice.strSelCode)
            conn.execute("INSERT INTO TempTb1 (col_str) VALUES (?)", {name});
        // counts[i][j]: lines of inventor j on the patents of inventor i.
        std::vector<std::vector<std::int64_t>> counts(static_cast<std::size_t>(m),
                                                      std::vector<std::int64_t>(static_cast<std::size_t>(m), 0));
        for (int i = 0; i < m; ++i) {
            velt::db::Recordset rs(conn,
                                   "SELECT a.col_str, count(*) FROM TempTb1 a, TempTb b WHERE a.col_str = b.col_str "
                                   "AND b.col_str1 IN (SELECT col_str1 FROM TempTb WHERE col_str = ?) "
                                   "GROUP BY a.col_str",
                                   {choice.strSelCode[static_cast<std::size_t>(i)]});
            for (; !rs.eof(); rs.moveNext()) {
                const std::string name = rs.field(0).toString();
                for (int j = 0; j < m; ++j) {
                    if (choice.strSelCode[static_cast<std::size_t>(j)] == name) {
                        counts[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = rs.field(1).toInt64();
                        break;
                    }
                }
            }
        }
        std::vector<ChartCell> cells;
        for (int i = 1; i <= m; ++i) {
            const velt::db::Variant name(choice.strSelLabel[static_cast<std::size_t>(i - 1)]);
            cells.push_back({i, 0, name});
            cells.push_back({0, i, name});
        }
        for (int i = 1; i <= m; ++i)
            for (int j = 1; j <= m; ++j)
                cells.push_back({i, j,
                                 velt::db::Variant(i == j ? std::string("NULL")
                                                          : std::to_string(counts[static_cast<std::size_t>(i - 1)]
                                                                                 [static_cast<std::size_t>(j - 1)]))});
        insertCells(conn, "CHT025", cells);
    });
}

}  // namespace velt::mgr::charts
