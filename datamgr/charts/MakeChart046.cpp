#include "datamgr/charts/MakeChart046.h"

#include "datamgr/core/charts/ChartStore.h"
#include "datamgr/core/db/ScratchTables.h"
#include "datamgr/core/global/ModuleState.h"

#include <stdexcept>
#include <string>

namespace velt::mgr::charts {

void MakeChart046(std::int32_t subjectId, const ChartChoice& choice) {
    if (choice.intSelCount() == 0) throw std::invalid_argument("CHT046: nothing chosen");
    ChartConditions conditions;
    conditions.selConditions = velt::db::Variant(choice.conditionList());
    velt::db::Connection& shared = sharedConn().conn();
    usePrivateScratchTables(shared);
    storeChart(shared, "CHT046", subjectId, &conditions, [&](velt::db::Connection& conn) {
        // The dialog's load left the indexes of the inventors' rows away.
        useScratchIndexes(conn, "TempTb");
        conn.execute("DELETE FROM TempTb1");
        for (const std::string& name : choice.strSelCode)
            conn.execute("INSERT INTO TempTb1 (col_str) VALUES (?)", {name});
        // MIN and MAX pass over the patents without a year; "||" joins
        // texts (NULL only when both ends are).
        conn.execute(
            "INSERT INTO CHT046(A, B, C, D) SELECT d.col_str, e.col_str, "
            "MIN(substr(b.appl_yr, 1, 4)) || '~' || MAX(substr(b.appl_yr, 1, 4)), CAST(count(*) AS TEXT) "
            "FROM SubjectAppl a, ApplInfo b, TempTb c, TempTb1 d, TempTb2 e "
            "WHERE a.subject_id = ? AND a.appl_num = b.appl_num AND b.appl_num = c.col_str1 "
            "AND c.col_str = d.col_str AND c.col_str1 = e.col_str1 "
            "GROUP BY d.col_str, e.col_str ORDER BY d.col_str, e.col_str",
            {subjectId});
    });
}

}  // namespace velt::mgr::charts
