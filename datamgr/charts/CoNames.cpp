#include "datamgr/charts/CoNames.h"

#include "datamgr/charts/ChartQueries.h"
#include "datamgr/core/charts/ChartStore.h"
#include "datamgr/core/db/ScratchTables.h"
#include "datamgr/core/global/ModuleState.h"
#include "platform/db/Recordset.h"

#include <map>
#include <stdexcept>
#include <utility>
#include <vector>

namespace velt::mgr::charts {

void loadCoNamedRows(std::int32_t subjectId, std::int32_t rootId, NameKind kind) {
    // Kept as such while nothing it came from changed; the list counts the
    // rows itself, and the matrix makes the indexes it searches by.
    loadUnifiedNames(subjectId, rootId, kind, NameTable::TempTb, ScratchIndexes::None, NamedPatents::TwoOrMore);
}

void readCoNameItems(std::int32_t subjectId,
                     const std::function<void(const std::string& name, const std::string& count)>& item) {
    const std::int64_t total =
        readValueKept("SELECT count(*) FROM SubjectAppl WHERE subject_id = ? AND filter_flag = 1", {subjectId})
            .toInt64();
    std::int64_t shared = 0;
    readNameRanking(NameTable::TempTb, shared, [&](const velt::db::Variant& name, const std::string& count) {
        if (!name.isNull()) item(name.toString(), count);
    });
    item("UnKnown", std::to_string(total - shared));
}

void storeCoNameMatrix(const char* chartId, std::int32_t subjectId, const ChartChoice& choice) {
    const int n = choice.intSelCount();
    if (n == 0) throw std::invalid_argument(std::string(chartId) + ": nothing chosen");
    ChartConditions conditions;
    conditions.selConditions = velt::db::Variant(choice.conditionList());
    velt::db::Connection& shared = sharedConn().conn();
    usePrivateScratchTables(shared);
    storeChart(shared, chartId, subjectId, &conditions, [&](velt::db::Connection& conn) {
        // The load left the indexes of the rows away.
        useScratchIndexes(conn, "TempTb");
        conn.execute("DELETE FROM TempTb1");
        for (const std::string& code : choice.strSelCode)
            conn.execute("INSERT INTO TempTb1 (col_str) VALUES (?)", {code});
        // The first chosen position of each code: a count lands there.
        std::map<std::string, int> position;
        for (int j = 0; j < n; ++j) position.emplace(choice.strSelCode[static_cast<std::size_t>(j)], j);
        // One grouped read: for each pair of a chosen name i and a chosen
        // name j, the rows of j on the patents that carry i.
        std::map<std::pair<int, int>, std::int64_t> counts;
        velt::db::Recordset rs(conn,
                               "SELECT i.col_str, b.col_str, count(*) FROM "
                               "(SELECT DISTINCT t.col_str, t.col_str1 FROM TempTb t, TempTb1 k "
                               "WHERE t.col_str = k.col_str) i, TempTb b, (SELECT DISTINCT col_str FROM TempTb1) a "
                               "WHERE b.col_str1 = i.col_str1 AND a.col_str = b.col_str "
                               "GROUP BY i.col_str, b.col_str");
        for (; !rs.eof(); rs.moveNext()) {
            const auto row = position.find(rs.field(0).toString());
            const auto col = position.find(rs.field(1).toString());
            if (row == position.end() || col == position.end()) continue;
            counts[{row->second, col->second}] = rs.field(2).toInt64();
        }
        std::vector<ChartCell> cells;
        for (int i = 1; i <= n; ++i) {
            const velt::db::Variant label(choice.strSelLabel[static_cast<std::size_t>(i - 1)]);
            cells.push_back({i, 0, label});
            cells.push_back({0, i, label});
        }
        for (int i = 1; i <= n; ++i) {
            for (int j = 1; j <= n; ++j) {
                std::string val = "NULL";
                if (i != j) {
                    const auto found = counts.find({i - 1, j - 1});
                    val = std::to_string(found == counts.end() ? 0 : found->second);
                }
                cells.push_back({i, j, velt::db::Variant(val)});
            }
        }
        insertCells(conn, chartId, cells);
    });
}

}  // namespace velt::mgr::charts
