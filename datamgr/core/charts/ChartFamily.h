#pragma once
// The chart table family: for every chart id the tables that hold its
// current chart, each subject's previous chart and each subject's last
// conditions and review comment, created from one definition per chart.
//
//   CHTnnn     the chart last computed, for any subject (no subject column)
//   CHTnnnOld  subject_id, then the columns of CHTnnn in the same order:
//              each subject's previous chart; subject -1 is the swap buffer
//   CHTnnnSum  one row per subject: conditions, their previous values and
//              the review comment (the same columns for every chart)
// The entry maps CHT017-CHT020 have two current tables CHTnnnA (map type
// "A") and CHTnnnB ("B"), each with its Old table, and one Sum table. The
// value chart CHT100 has only its current table.
//
// Chart ids are compared exactly (case counts); table names, as the
// database compares them, without regard to ASCII case. Table names built
// from a chart id are always looked up here before they go into a
// statement, so no other text can reach one.

#include "datamgr/core/charts/TableDef.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velt::mgr::charts {

struct ChartFamily {
    std::string chartId;      // "CHT001"
    bool entryMap = false;    // CHT017-CHT020: tables A and B
    bool valueChart = false;  // CHT100: only the current table
    // Columns of the current table (of table A for an entry map).
    std::vector<TableColumn> columns;
    // Columns of table B of an entry map; empty otherwise.
    std::vector<TableColumn> columnsB;
    // Which conditions the previous-chart swap exchanges with their _old
    // columns.
    bool exchangesSelConditions = true;
    bool exchangesSelConditions1 = false;
    bool exchangesCellNum = false;

    std::string sumTable() const { return chartId + "Sum"; }
    // CHTnnn, or CHTnnnA and CHTnnnB.
    std::vector<std::string> currentTables() const;
};

enum class ChartTableRole { Current, Previous, Conditions };

// A table of the family, found by its name.
struct ChartTableRef {
    std::string name;  // as defined ("CHT017AOld")
    const ChartFamily* family = nullptr;
    ChartTableRole role = ChartTableRole::Current;
    char mapType = 0;  // 'A' or 'B' for the tables of an entry map, else 0

    // The columns of the current table this table belongs to (for a
    // previous-data table: the columns after subject_id).
    const std::vector<TableColumn>& chartColumns() const;
    // The current table (for a Current or Previous table).
    std::string currentTable() const;
    // The previous-data table (for a Current or Previous table; empty for
    // the value chart).
    std::string previousTable() const;
};

// The 44 charts (CHT001-CHT046 without CHT038 and CHT041), then CHT100.
const std::vector<ChartFamily>& chartFamilies();

// The family of a chart id, compared exactly; null for any other text.
const ChartFamily* findChartFamily(std::string_view chartId);

// A table of the family by name, compared without regard to ASCII case.
std::optional<ChartTableRef> findChartTable(std::string_view tableName);

// The same, or velt::db::DbError "no such table: <name>" (what the database
// says for a statement naming a table that does not exist).
ChartTableRef requireChartTable(std::string_view tableName);

// Columns of every conditions table, in order.
const std::vector<TableColumn>& conditionColumns();

// Definitions of every table of the family (current, previous-data and
// conditions tables of every chart, and CHT100).
std::vector<TableDef> chartFamilyTables();

}  // namespace velt::mgr::charts
