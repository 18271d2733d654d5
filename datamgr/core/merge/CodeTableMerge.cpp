#include "datamgr/core/merge/CodeTableMerge.h"

#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/global/SqlHelpers.h"
#include "datamgr/core/global/TreeWalks.h"
#include "platform/db/Variant.h"

#include <array>
#include <vector>

namespace velt::mgr {

using velt::db::Variant;

namespace {

// One code table, the code column of the patent rows that use it, and its
// name columns. Table and column names are fixed words; only values are
// bound.
struct CodeTable {
    const char* table;
    const char* codeColumn;
    std::vector<std::string> nameColumns;
};

const std::array<CodeTable, 3>& codeTables() {
    static const std::array<CodeTable, 3> kTables = {{
        {"CodeValue", "code_value", {"code_name"}},
        {"CodeImportance", "code_importance", {"code_name"}},
        {"CodeTech", "code_tech", {"class1_name", "class2_name", "class3_name", "class4_name"}},
    }};
    return kTables;
}

const char* stagingTable(CodeStaging staging) {
    return staging == CodeStaging::Temp ? "ApplMainTemp" : "ApplMainTemp1";
}

// No root has the id -1, so no per-root query sees the staged definitions.
constexpr std::int32_t kScratchRoot = -1;

std::string joined(const std::vector<std::string>& names, const std::string& prefix) {
    std::string out;
    for (const std::string& name : names) {
        if (!out.empty()) out += ",";
        out += prefix + name;
    }
    return out;
}

// A row of the root whose code is NULL must not hide every other code: NOT
// IN over a list holding NULL matches nothing.
void codesOnly(const CodeTable& t, const char* staging, std::int32_t rootId) {
    const std::string c = t.codeColumn;
    gstrSQL = std::string("INSERT INTO ") + t.table + "(root_id, code) SELECT ?," + c + " FROM (SELECT DISTINCT " + c +
              " FROM " + staging + ") WHERE " + c + " IS NOT NULL AND " + c + " NOT IN (SELECT code FROM " + t.table +
              " WHERE root_id = ? AND code IS NOT NULL)";
    sharedConn().execute(gstrSQL, {rootId, rootId});
}

// Codes of the batch that the root lacks and that reference root X defines,
// copied with X's names.
void namedCopy(const CodeTable& t, std::int32_t rootId, std::int32_t referenceRoot) {
    const std::string c = t.codeColumn;
    gstrSQL = std::string("INSERT INTO ") + t.table + "(root_id, code, " + joined(t.nameColumns, "") + ") SELECT ?,a." +
              c + "," + joined(t.nameColumns, "b.") + " FROM (SELECT DISTINCT " + c + " FROM ApplMainTemp WHERE " + c +
              " NOT IN (SELECT code FROM " + t.table + " WHERE root_id = ? AND code IS NOT NULL)) a, " + t.table +
              " b WHERE b.root_id = ? AND a." + c + " = b.code";
    sharedConn().execute(gstrSQL, {rootId, rootId, referenceRoot});
}

// The source file's definitions of one table: the code and its names, a
// NULL name read as an empty text. keyColumn is root_id in the current
// layout and subject_id in the layout before it, which kept one set of codes
// per subject.
std::vector<std::vector<Variant>> readSourceDefinitions(const CodeTable& t, const char* keyColumn, std::int32_t key) {
    gstrSQL =
        std::string("SELECT code, ") + joined(t.nameColumns, "") + " FROM " + t.table + " WHERE " + keyColumn + " = ?";
    velt::db::Recordset& rs = sharedRsSource();
    sharedConnSource().openRecordset(rs, gstrSQL, {key});
    std::vector<std::vector<Variant>> rows;
    while (!rs.eof()) {
        std::vector<Variant> row;
        row.push_back(NVLSourceField("code", ""));
        for (const std::string& name : t.nameColumns) row.push_back(NVLSourceField(name, ""));
        rows.push_back(std::move(row));
        rs.moveNext();
    }
    rs.close();
    return rows;
}

void stageSourceDefinitions(const CodeTable& t, const std::vector<std::vector<Variant>>& rows) {
    gstrSQL = std::string("DELETE FROM ") + t.table + " WHERE root_id = ?";
    sharedConn().execute(gstrSQL, {kScratchRoot});
    std::string marks;
    for (std::size_t i = 0; i < t.nameColumns.size(); ++i) marks += ",?";
    // Older files had no unique key on their codes and may define one code
    // twice; the first definition counts instead of failing the merge.
    gstrSQL = std::string("INSERT OR IGNORE INTO ") + t.table + "(root_id, code, " + joined(t.nameColumns, "") +
              ") VALUES (?,?" + marks + ")";
    for (const std::vector<Variant>& row : rows) {
        velt::db::Params params{kScratchRoot};
        for (const Variant& value : row) params.push_back(SqlQuote(value));
        sharedConn().execute(gstrSQL, params);
    }
}

}  // namespace

void AddMissingCodes(CodeStaging staging, std::int32_t rootId) {
    for (const CodeTable& t : codeTables()) codesOnly(t, stagingTable(staging), rootId);
}

void MergeCodeTables(const std::string& kind, std::int32_t targetId, std::int32_t sourceId) {
    const std::int32_t rootId = GetRootId(targetId);
    if (kind == "EXCEL") {
        AddMissingCodes(CodeStaging::Temp, rootId);
        return;
    }
    if (kind == "INNER") {
        const std::int32_t sourceRoot = GetRootId(sourceId);
        for (const CodeTable& t : codeTables()) namedCopy(t, rootId, sourceRoot);
        return;
    }
    if (kind != "OUTER") return;
    const std::string version = gstrSourceVersion;
    if (version == "V10") {
        AddMissingCodes(CodeStaging::Temp, rootId);
        return;
    }
    if (version != "V21" && version != "V20") return;
    const bool current = version == "V21";
    const char* keyColumn = current ? "root_id" : "subject_id";
    const std::int32_t key = current ? GetRootIdInSource(sourceId) : sourceId;
    // Each table completely (read, stage, copy, codes-only) before the next.
    for (const CodeTable& t : codeTables()) {
        const std::vector<std::vector<Variant>> rows = readSourceDefinitions(t, keyColumn, key);
        if (!rows.empty()) {
            stageSourceDefinitions(t, rows);
            namedCopy(t, rootId, kScratchRoot);
        }
        codesOnly(t, "ApplMainTemp", rootId);
    }
}

}  // namespace velt::mgr
