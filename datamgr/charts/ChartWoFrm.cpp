#include "datamgr/charts/ChartWoFrm.h"

#include "datamgr/charts/ChartQueries.h"
#include "datamgr/core/charts/ChartFamily.h"
#include "datamgr/core/charts/WorkTableUse.h"
#include "datamgr/core/db/ScratchTables.h"
#include "datamgr/core/global/Busy.h"
#include "datamgr/core/global/MethodFrame.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/global/Notices.h"
#include "datamgr/core/global/Progress.h"
#include "datamgr/core/global/SqlHelpers.h"
#include "datamgr/core/global/StringTable.h"
#include "platform/forms/Constants.h"
#include "platform/forms/MsgBox.h"
#include "platform/text/AsciiCase.h"

#include <optional>
#include <utility>
#include <vector>

namespace velt::mgr::charts {

using velt::db::Variant;

std::int16_t runWoFrmChart(const WoFrmChart& chart, std::int32_t subjectId, const ChartConditions* conditions,
                           const WoFrmFill& fill) {
    BeginBusy();
    std::optional<std::string> failure;
    bool rows = true;
    try {
        ShowProgress(-1);
        EnsureDatabase();
        if (!gConn || !gConn->isOpen()) {
            // The user gave up connecting (the connection's own box).
            closeSharedRsIfOpen();
            EndBusy();
            CloseProgress();
            return -1;
        }
        velt::db::Connection& conn = sharedConn().conn();
        usePrivateScratchTables(conn);
        // The chart is computed into a private copy of its current table,
        // without the file's write lock: other programs' writers (the agent
        // storing its hits) wait only for the chart's unit of work, which
        // copies the rows in. The working tables the fill reads are held
        // steady meanwhile (WorkTableUse.h): one that another program
        // rebuilt before that unit has the chart computed again.
        const std::string current = requireChartTable(chart.table).name;
        std::vector<std::string> copied = chart.privateTables;
        copied.push_back(current);
        PrivateTableCopies copies(conn, copied);
        WorkTableUse use;
        try {
            runOnSteadyWorkTables(conn, use, UseCheck::InStore, [&] {
                conn.execute("DELETE FROM temp." + current);
                rows = fill(conn);
                closeSharedRsIfOpen();
                storeChart(conn, chart.table, subjectId, conditions, [&](velt::db::Connection& c) {
                    c.execute("INSERT INTO main." + current + " SELECT * FROM temp." + current + " ORDER BY rowid");
                });
            });
        } catch (...) {
            // A read left open by the failing step goes before the private
            // copies are dropped.
            closeSharedRsIfOpen();
            throw;
        }
        closeSharedRsIfOpen();
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (failure) {
        closeSharedRsIfOpen();
        EndBusy();
        CloseProgress();
        ShowActionFailed(*failure);
        return -1;
    }
    if (!rows && chart.noDataTextId != 0) {
        velt::forms::MsgBox(LoadResString(chart.noDataTextId), velt::forms::vbInformation, kMessageTitle);
        EndBusy();
        CloseProgress();
        return -1;
    }
    EndBusy();
    CloseProgress();
    return 1;
}

std::string fieldText(const velt::db::Recordset& rs, int index) {
    return NVL(rs.field(index), Variant("")).toString();
}

void writeGroupLists(const std::string& query, const velt::db::Params& params, const std::string& update,
                     const std::function<std::string(const velt::db::Recordset&)>& entry) {
    // The lists are gathered first and written after the read is closed, so
    // that no update runs under the open read of the same table.
    std::vector<std::pair<std::string, std::string>> groups;
    readRows(query, params, [&](const velt::db::Recordset& rs) {
        const std::string key = fieldText(rs, 0);
        const std::string text = entry(rs);
        if (!groups.empty() && velt::text::equalsIgnoreAsciiCase(groups.back().first, key)) {
            groups.back().second += ",";
            groups.back().second += text;
        } else {
            groups.emplace_back(key, text);
        }
    });
    for (const auto& [key, list] : groups) runStatement(update, {SqlQuote(Variant(list)), SqlQuote(Variant(key))});
}

std::int64_t chartRowCount(std::string_view table) {
    const ChartTableRef ref = requireChartTable(table);
    return readValue("SELECT count(*) FROM " + ref.name, {}).toInt64();
}

}  // namespace velt::mgr::charts
