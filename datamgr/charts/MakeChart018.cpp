#include "datamgr/charts/MakeChart018.h"

#include "datamgr/charts/ChartQueries.h"
#include "datamgr/core/charts/ChartStore.h"
#include "datamgr/core/db/ScratchTables.h"
#include "datamgr/core/global/ModuleState.h"
#include "platform/base/CompilerFalseAlarms.h"

#include <map>
#include <stdexcept>

namespace velt::mgr::charts {

using velt::db::Variant;

namespace {

// The chosen inventors' filtered patents with their application years.
// Only 4-digit years count as years; anything else is no year.
constexpr const char* kChosenPatents =
    " FROM SubjectAppl a, ApplInfo b, TempTb c, TempTb1 d WHERE a.subject_id = ? AND a.filter_flag = 1 "
    "AND a.appl_num = b.appl_num AND b.appl_num = c.col_str1 AND c.col_str = d.col_str";
constexpr const char* kYear =
    "CASE WHEN substr(b.appl_yr, 1, 4) GLOB '[0-9][0-9][0-9][0-9]' THEN substr(b.appl_yr, 1, 4) END";

void writeNewEntryMap(velt::db::Connection& conn, std::int32_t subjectId, const ChartChoice& choice) {
    const std::string year = kYear;
    std::int64_t first = 0;
    std::int64_t last = 0;
    readRows("SELECT MIN(" + year + "), MAX(" + year + ")" + kChosenPatents, {subjectId},
             [&](const velt::db::Recordset& rs) {
                 if (!rs.field(0).isNull()) first = rs.field(0).toInt64();
                 if (!rs.field(1).isNull()) last = rs.field(1).toInt64();
             });
    // Each chosen name's first year, by the name as chosen.
    std::map<std::string, std::int64_t> entry;
    readRows("SELECT d.col_str, MIN(" + year + ")" + kChosenPatents + " GROUP BY d.col_str", {subjectId},
             [&](const velt::db::Recordset& rs) {
                 if (!rs.field(1).isNull()) entry[rs.field(0).toString()] = rs.field(1).toInt64();
             });
    const std::int64_t years = last - first + 1;
    std::vector<ChartCell> cells;
    for (std::int64_t i = 1; i <= years; ++i) cells.push_back({i, 0, Variant(std::to_string(first + i - 1))});
    const auto names = static_cast<std::int64_t>(choice.intSelCount());
    for (std::int64_t j = 1; j <= names; ++j) cells.push_back({0, j, Variant(choice.strSelLabel[j - 1])});
    for (std::int64_t i = 1; i <= years; ++i) {
        for (std::int64_t j = 1; j <= names; ++j) {
            const auto it = entry.find(choice.strSelLabel[j - 1]);
            const bool entered = it != entry.end() && it->second == first + i - 1;
            cells.push_back({i, j, Variant(entered ? "1" : "0")});
        }
    }
    insertCells(conn, "CHT018A", cells);
}

VELT_GCC12_STRING_FALSE_ALARMS_BEGIN
void writeEntryPeriodMap(velt::db::Connection& conn, std::int32_t subjectId) {
    // Each chosen name's years once, the map's rows in the order it reads:
    // the names by their first year (a name without any year last), then by
    // the name, each name's years ascending (one without a year last). The
    // rows as the patents came (in the order they were stored) put a name
    // among the later entrants once a patent of its first year was edited
    // and stored again.
    std::vector<velt::db::Params> rows;
    readRows(std::string("SELECT item, yr FROM (SELECT DISTINCT d.col_str AS item, substr(b.appl_yr, 1, 4) AS yr, ") +
                 kYear + " AS y" + kChosenPatents +
                 ") ORDER BY min(y) OVER (PARTITION BY item) IS NULL, min(y) OVER (PARTITION BY item), item, "
                 "y IS NULL, y, yr",
             {subjectId}, [&](const velt::db::Recordset& rs) {
                 const Variant year = rs.field(1);
                 const bool blank = year.isNull() || year.toString().find_first_not_of(' ') == std::string::npos;
                 rows.push_back({rs.field(0), blank ? Variant::null() : year});
             });
    insertRows(conn, "CHT018B", rows);
}
VELT_GCC12_FALSE_ALARMS_END

}  // namespace

void MakeChart018(std::int32_t subjectId, const std::string& chartType, const ChartChoice& choice) {
    if (chartType != "A" && chartType != "B") throw std::invalid_argument("CHT018: no map type \"" + chartType + "\"");
    if (choice.intSelCount() == 0) throw std::invalid_argument("CHT018: nothing chosen");
    ChartConditions conditions;
    conditions.sel1 = Variant(chartType == "A" ? "Entry" : "Period");
    conditions.selConditions = Variant(choice.conditionList());
    storeChart(sharedConn().conn(), chartType == "A" ? "CHT018A" : "CHT018B", subjectId, &conditions,
               [&](velt::db::Connection& conn) {
                   // The names are looked up by the chosen ones: the index of
                   // names, left away by the dialog's load, is made here.
                   useScratchIndexes(conn, "TempTb");
                   conn.execute("DELETE FROM TempTb1");
                   // One row per chosen name, in list order.
                   for (const std::string& name : choice.strSelLabel)
                       conn.execute("INSERT INTO TempTb1 (col_str) VALUES (?)", {Variant(name)});
                   if (chartType == "A")
                       writeNewEntryMap(conn, subjectId, choice);
                   else
                       writeEntryPeriodMap(conn, subjectId);
               });
}

}  // namespace velt::mgr::charts
