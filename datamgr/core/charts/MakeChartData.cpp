/*
 * Counts a subject's patents by application year (CHT001) or by year and country (CHT002) and
 * stores the results as chart cells. MakeChartData first turns the FilterGlobal row into a shared
 * FROM and WHERE text with its values, and the chart functions put their own column lists and
 * grouping around it. Cells are gathered in memory and inserted together at the end. The queries
 * take turns on gstrSQL and the one shared recordset, so each is read out and closed before the
 * next opens.
 */
#include "datamgr/core/charts/MakeChartData.h"

#include "datamgr/core/charts/ChartStore.h"
#include "datamgr/core/charts/YearFilter.h"
#include "datamgr/core/global/MethodFrame.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/global/SqlHelpers.h"
#include "platform/text/AsciiCase.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace velt::mgr::charts {

using velt::db::Params;
using velt::db::Variant;

namespace {

const MethodFrame kFrame{"Succeed in MakeChartData", 10000, "Error in MakeChartData", true};

// The subject's patents in the working tables, within the year condition.
struct Selection {
    // Its placeholders stand in the same order as params, so a query that adds none of its own can
    // pass params unchanged.
    std::string fromWhere;  // "FROM ... WHERE ..."
    Params params;
};

Selection readYearCondition(std::int32_t subjectId) {
    Selection s;
    s.fromWhere = "FROM SubjectAppl a INNER JOIN ApplInfo b ON a.appl_num = b.appl_num WHERE a.subject_id = ?";
    s.params.emplace_back(subjectId);

    // Each name serves twice: as the prefix of the FilterGlobal columns and as the ApplInfo column
    // to compare. Column names cannot be bound, so these fixed texts are joined into the SQL.
    static const char* const kYears[4] = {"appl_yr", "public_yr", "anno_yr", "reg_yr"};
    gstrSQL = "SELECT ";
    for (int k = 0; k < 4; ++k) {
        const std::string p = kYears[k];
        if (k > 0) gstrSQL += ", ";
        gstrSQL += p + "_flag, " + p + "_from_def, " + p + "_to_def, " + p + "_from, " + p + "_to";
    }
    gstrSQL += " FROM FilterGlobal WHERE subject_id = ?";
    velt::db::Recordset& rs = sharedRs();
    sharedConn().openRecordset(rs, gstrSQL, {subjectId});
    // Only the first row counts. Without one, the subject alone limits the selection.
    if (!rs.eof()) {
        for (int k = 0; k < 4; ++k) {
            // Five columns per year kind: for k = 2 the base is 10, with the flag at 10 and the
            // bounds used at 13 and 14.
            const int base = k * 5;
            if (rs.field(base).toInt16() <= 0) continue;
            s.fromWhere += std::string(" AND b.") + kYears[k] + " BETWEEN ? AND ?";
            // A missing bound falls back to 1800 or 3000. Even with both missing, the condition
            // drops patents whose year is NULL, since BETWEEN is not true for NULL.
            s.params.push_back(SqlQuote(NVL(rs.field(base + 3), Variant("1800"))));
            s.params.push_back(SqlQuote(NVL(rs.field(base + 4), Variant("3000"))));
        }
    }
    rs.close();
    return s;
}

// Serves countries as well as years. Headings and counted rows must both pass through it, or
// positionOf would not find the NULL group.
std::string yearOrNone(const Variant& value) {
    return NVL(value, Variant("없음")).toString();
}

void makeChart001(velt::db::Connection& conn, std::int32_t subjectId, const Selection& sel) {
    keepPreviousChart(conn, "CHT001", subjectId);
    gstrSQL = "SELECT b.appl_yr, count(*) AS cnt_by_year " + sel.fromWhere + " GROUP BY b.appl_yr ORDER BY b.appl_yr";
    velt::db::Recordset& rs = sharedRs();
    sharedConn().openRecordset(rs, gstrSQL, sel.params);
    std::vector<ChartCell> cells;
    // Each year fills one position j: 3 patents in 2001 and 5 in 2002 give {0, 1, 2001}, {1, 1,
    // 3}, {0, 2, 2002} and {1, 2, 5}.
    for (std::int64_t j = 1; !rs.eof(); ++j, rs.moveNext()) {
        cells.push_back({0, j, Variant(yearOrNone(rs.field(0)))});
        cells.push_back({1, j, rs.field(1)});
    }
    rs.close();
    insertCells(conn, "CHT001", cells);
}

// The distinct values of one column, each through NVL with "없음".
std::vector<std::string> distinctValues(const char* column, const Selection& sel) {
    gstrSQL = std::string("SELECT DISTINCT ") + column + " " + sel.fromWhere + " ORDER BY " + column;
    velt::db::Recordset& rs = sharedRs();
    sharedConn().openRecordset(rs, gstrSQL, sel.params);
    std::vector<std::string> values;
    for (; !rs.eof(); rs.moveNext()) values.push_back(yearOrNone(rs.field(0)));
    rs.close();
    return values;
}

// 1-based position of the value, compared as the database compares keys.
std::int64_t positionOf(const std::vector<std::string>& values, const std::string& value) {
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (velt::text::equalsIgnoreAsciiCase(values[i], value)) return static_cast<std::int64_t>(i) + 1;
    }
    // 0 means not found; real positions start at 1 because index 0 holds the headings.
    return 0;
}

void makeChart002(velt::db::Connection& conn, std::int32_t subjectId, const Selection& sel) {
    keepPreviousChart(conn, "CHT002", subjectId);
    // Both lists use the same selection as the counts below, so each counted group has a heading
    // to land on.
    const std::vector<std::string> years = distinctValues("b.appl_yr", sel);
    const std::vector<std::string> countries = distinctValues("b.appl_country", sel);

    gstrSQL = "SELECT b.appl_yr, b.appl_country, count(*) AS cnt_by_year " + sel.fromWhere +
              " GROUP BY b.appl_yr, b.appl_country ORDER BY b.appl_yr, b.appl_country";
    velt::db::Recordset& rs = sharedRs();
    sharedConn().openRecordset(rs, gstrSQL, sel.params);
    // Keyed by year and country position. The list keeps every count when two groups land on the
    // same pair, and each becomes its own cell.
    std::map<std::pair<std::int64_t, std::int64_t>, std::vector<Variant>> counts;
    for (; !rs.eof(); rs.moveNext()) {
        const std::int64_t m = positionOf(years, yearOrNone(rs.field(0)));
        const std::int64_t h = positionOf(countries, yearOrNone(rs.field(1)));
        counts[{m, h}].push_back(NVL(rs.field(2), Variant(0)));
    }
    rs.close();

    std::vector<ChartCell> cells;
    const auto y = static_cast<std::int64_t>(years.size());
    const auto c = static_cast<std::int64_t>(countries.size());
    for (std::int64_t m = 1; m <= y; ++m) {
        for (std::int64_t h = 1; h <= c; ++h) {
            const auto it = counts.find({m, h});
            // Pairs without patents get an explicit "0", so the grid has no gaps: 2 years and 3
            // countries give at least 6 count cells, plus 5 headings.
            if (it == counts.end()) {
                cells.push_back({m, h, Variant("0")});
                continue;
            }
            for (const Variant& count : it->second) cells.push_back({m, h, count});
        }
    }
    for (std::int64_t m = 1; m <= y; ++m) cells.push_back({m, 0, Variant(years[m - 1])});
    for (std::int64_t h = 1; h <= c; ++h) cells.push_back({0, h, Variant(countries[h - 1])});
    insertCells(conn, "CHT002", cells);
}

}  // namespace

std::int16_t MakeChartData(std::string& appMsg, std::int32_t subjectId, const std::string& chartId) {
    return runMethodFrame(appMsg, kFrame, [&]() -> std::int16_t {
        SetGlobalFilterString(subjectId);
        const Selection selection = readYearCondition(subjectId);
        // The filter steps above have run even when this returns early. A chart id matching
        // neither branch below also ends in success, with no cells written.
        if (chartId.empty() || subjectId <= 0) return kFrameSuccess;
        velt::db::Connection& conn = sharedConn().conn();
        if (chartId == "CHT001")
            makeChart001(conn, subjectId, selection);
        else if (chartId == "CHT002")
            makeChart002(conn, subjectId, selection);
        return kFrameSuccess;
    });
}

}  // namespace velt::mgr::charts
