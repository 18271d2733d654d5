/*
 * Builds a two-level breakdown with one counting query. Scheme and level of the request select a
 * Breakdown, countingQuery turns it into SQL, and the storeChart callback runs it and inserts the
 * rows. The chosen items reach the query through TempTb, which therefore has to be filled before
 * the query runs; the whole-set levels fill it too but leave it out of the join.
 */
#include "datamgr/charts/MakeChart009.h"

#include "datamgr/charts/ChartQueries.h"
#include "datamgr/core/charts/ChartStore.h"
#include "datamgr/core/db/ScratchTables.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/global/SqlHelpers.h"

#include <stdexcept>
#include <string>

namespace velt::mgr::charts {

using velt::db::Variant;

namespace {

// The main and sub expressions of one counting query, the tables it reads
// and whether it joins the chosen items (TempTb c) on the main expression.
struct Breakdown {
    // Both expressions are pasted into the SQL as they stand, so they have to be column
    // expressions built in breakdownOf, not texts of the request.
    std::string main;
    std::string sub;
    const char* from;  // "SubjectAppl a, ApplIpc b" and the like
    bool symbols;      // b holds one row per symbol, joined on appl_num
    bool chosenOnly;
};

const char* kIpc = "SubjectAppl a, ApplIpc b";
const char* kUscode = "SubjectAppl a, ApplUscode b";
const char* kPatents = "SubjectAppl a";
// Keeps the slash: "435/6" gives "435/". Without a slash instr is 0 and the result is an empty
// text.
const char* kClassPart = "substr(uscode, 1, instr(uscode, '/'))";

// The sub expression of one level is the main expression of the next, so the symbol "A61K 31/00"
// counts under "A" / "A61" at IPC level 1 and under "A61" / "A61K" at level 2. A level the scheme
// does not have breaks out of both switches and reaches the throw; the two single-code schemes
// return without reading the level.
Breakdown breakdownOf(const Chart009Request& r) {
    switch (r.scheme) {
        case TechScheme::Ipc:
            switch (r.level) {
                case 0:
                    return {"'ALL'", leadingChars("ipc", 1), kIpc, true, false};
                case 1:
                    return {leadingChars("ipc", 1), leadingChars("ipc", 3), kIpc, true, true};
                case 2:
                    return {leadingChars("ipc", 3), leadingChars("ipc", 4), kIpc, true, true};
                case 3:
                    return {leadingChars("ipc", 4), "ipc", kIpc, true, true};
                default:
                    break;
            }
            break;
        case TechScheme::TechCode:
            switch (r.level) {
                case 0:
                    return {"'All'", leadingChars("code_tech", 1), kPatents, false, false};
                case 1:
                    return {leadingChars("code_tech", 1), leadingChars("code_tech", 2), kPatents, false, true};
                case 2:
                    return {leadingChars("code_tech", 2), leadingChars("code_tech", 3), kPatents, false, true};
                case 3:
                    return {leadingChars("code_tech", 3), "code_tech", kPatents, false, true};
                default:
                    break;
            }
            break;
        case TechScheme::UsClass:
            switch (r.level) {
                case 0:
                    return {"'All'", kClassPart, kUscode, true, false};
                case 1:
                    return {kClassPart, "uscode", kUscode, true, true};
                default:
                    break;
            }
            break;
        case TechScheme::Importance:
            return {"'All'", "code_importance", kPatents, false, false};
        case TechScheme::TechValue:
            return {"'All'", "code_value", kPatents, false, false};
    }
    throw std::invalid_argument("CHT009: the classification has no level " + std::to_string(r.level));
}

// The counting query. Jet groups and joins texts without regard to case;
// the collation is lost through substr(), so it is named.
std::string countingQuery(const Breakdown& b) {
    std::string sql = "SELECT " + b.main + ", " + b.sub + ", count(*) FROM " + b.from;
    if (b.chosenOnly) sql += ", TempTb c";
    sql += " WHERE a.subject_id = ? AND a.filter_flag = 1";
    // Ties each symbol row to its patent; without it every patent would pair with every symbol.
    if (b.symbols) sql += " AND a.appl_num = b.appl_num";
    // Each TempTb row that matches counts once, so the chosen items must differ by more than case:
    // "a61" beside "A61" would double the count.
    if (b.chosenOnly) sql += " AND " + b.main + " = c.col_str COLLATE NOCASE";
    const std::string mainKey = b.main + " COLLATE NOCASE";
    const std::string subKey = b.sub + " COLLATE NOCASE";
    // Codes that differ only in case fall into one group: 3 rows of "a61k" and 2 of "A61K" give
    // one row with 5.
    sql += " GROUP BY " + mainKey + ", " + subKey + " ORDER BY " + mainKey + ", " + subKey;
    return sql;
}

}  // namespace

void MakeChart009(std::int32_t subjectId, const Chart009Request& request) {
    if (request.choice.intSelCount() == 0) throw std::invalid_argument("CHT009: nothing chosen");
    // Resolved ahead of storeChart, so an unsupported level throws before anything is written.
    const Breakdown breakdown = breakdownOf(request);
    ChartConditions conditions;
    conditions.sel1 = Variant(request.sel1);
    conditions.sel2 = Variant(request.sel2);
    conditions.selConditions = Variant(request.choice.conditionList());

    velt::db::Connection& conn = sharedConn().conn();
    usePrivateScratchTables(conn);
    storeChart(conn, "CHT009", subjectId, &conditions, [&](velt::db::Connection& c) {
        // Items left from an earlier use of TempTb would join as if they had been chosen.
        runStatement("DELETE FROM TempTb");
        useScratchIndexes(c, "TempTb");
        for (const std::string& code : request.choice.strSelCode)
            runStatement("INSERT INTO TempTb(col_str) VALUES (?)", {SqlQuote(Variant(code))});
        // Gathered in memory and inserted after readRows has returned, so no insert runs between
        // two rows of the read.
        std::vector<velt::db::Params> rows;
        readRows(countingQuery(breakdown), {subjectId}, [&](const velt::db::Recordset& rs) {
            rows.push_back({SqlQuote(rs.field(0)), SqlQuote(rs.field(1)), rs.field(2)});
        });
        insertRows(c, "CHT009", rows);
    });
}

}  // namespace velt::mgr::charts
