#pragma once
// The frame of the charts computed without a dialog (CHT028, CHT029,
// CHT036, CHT037, CHT039, CHT040, CHT043, CHT044; one MakeChartNNN file
// each): the busy state and the progress bar over the main program's
// window, the connection, the connection's private scratch tables, and the
// chart computed first and written after:
//   - the fill rebuilds the working tables it reads (each in a unit of work
//     of its own) and computes the chart into a private copy of the current
//     table (a TEMP table of the same name, which its statements find
//     first), holding no lock of the file while it reads and counts;
//   - one short transaction (storeChart) then keeps the subject's previous
//     chart, writes the conditions (CHT028 only) and copies the rows into
//     the emptied current table of the file.
// The working tables are held steady between the two (WorkTableUse.h,
// UseCheck::InStore): another program rebuilding one for its own subject
// before the transaction has the chart computed again, the last time under
// the write lock.
//
//   filled        1; the busy state ends, the bar closes
//   no rows       (a builder with a no-data text) the emptied table and the
//                 new previous chart are committed, the text is shown in an
//                 information box titled "VELT 2.1", -1
//   failure       the chart's tables are as they were (previous chart,
//                 current table, conditions), the scratch tables are the
//                 connection's own; a working table rebuilt before the
//                 failure keeps its new rows, which are the subject's; the
//                 reason is shown in a "VELT 2.1" box, -1
//
// The bar closes and the busy state ends on every exit. No widgets here:
// the builders are driven without a form.

#include "datamgr/core/charts/ChartStore.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/Variant.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace velt::mgr::charts {

struct WoFrmChart {
    std::string_view table;  // the current table, "CHT029"
    // String-table id of the no-data text; 0 when an empty chart is a chart.
    int noDataTextId = 0;
    // File tables the builder fills and reads that get private TEMP copies
    // for the build (ApplMainTemp); TempTb..TempTb3 are always private.
    std::vector<std::string> privateTables = {};
};

// Fills the emptied private copy of the current table (unqualified
// statements on the current table's name reach it), outside the
// transaction; returns false when the chart has no rows (the no-data exit,
// for a chart with a text). May run more than once (see above).
using WoFrmFill = std::function<bool(velt::db::Connection&)>;

std::int16_t runWoFrmChart(const WoFrmChart& chart, std::int32_t subjectId, const ChartConditions* conditions,
                           const WoFrmFill& fill);

// The group walk of the list columns: `query` returns the key in column 0,
// ordered by the key and then as the entries are to be met; `entry` makes
// the text of one row. Each group's entries are joined by ",", and the
// list (trimmed, NULL when blank) is written with `update`, whose two
// parameters are the list and the key. Keys compare as the database
// compares them (without regard to ASCII case).
void writeGroupLists(const std::string& query, const velt::db::Params& params, const std::string& update,
                     const std::function<std::string(const velt::db::Recordset&)>& entry);

// A field's text, empty when absent (NVL with "").
std::string fieldText(const velt::db::Recordset& rs, int index);

// Number of rows of a current table of the family.
std::int64_t chartRowCount(std::string_view table);

}  // namespace velt::mgr::charts
