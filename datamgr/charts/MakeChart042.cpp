/*
 * Stores the caller's pairs as the subject's CHT042 rows through storeChart, with no conditions
 * passed.
 */
#include "datamgr/charts/MakeChart042.h"

#include "datamgr/core/charts/ChartStore.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/global/SqlHelpers.h"

namespace velt::mgr::charts {

using velt::db::Variant;

void MakeChart042(std::int32_t subjectId, const Chart042Rows& rows) {
    storeChart(sharedConn().conn(), "CHT042", subjectId, nullptr, [&](velt::db::Connection& conn) {
        std::vector<velt::db::Params> values;
        values.reserve(rows.size());
        // The pairs keep the caller's order, and no position is stored with them, so the insertion
        // order alone carries it.
        for (const auto& [tech, num] : rows) values.push_back({SqlQuote(Variant(tech)), SqlQuote(Variant(num))});
        insertRows(conn, "CHT042", values);
    });
}

}  // namespace velt::mgr::charts
