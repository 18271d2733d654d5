/*
 * Describes the merge tables and their plain indexes as data, and turns that description into
 * CREATE statements on a given connection. The lists are built once, on first use, and
 * createMergeTables walks them, tables before indexes. Its statements carry IF NOT EXISTS, so it
 * can run again on a database that has them; a column added to a list therefore reaches only
 * tables not yet created.
 */
#include "datamgr/core/merge/MergeSchema.h"

#include "datamgr/core/db/Schema.h"

#include <string>
#include <vector>

namespace velt::mgr {

namespace {

using schema::Column;
using schema::Index;
using schema::Kind;
using schema::Table;

Column I(const char* name) {
    return {name, Kind::Integer};
}
Column T(const char* name) {
    return {name, Kind::Text};
}
Column L(const char* name) {
    return {name, Kind::LongText};
}

// The columns of CodeValue, CodeImportance and CodeTech are also spelled out in codeTables() of
// CodeTableMerge.cpp, so a rename has to be made in both places.
std::vector<Table> makeTables() {
    return {
        {"CodeValue", {I("root_id"), T("code"), T("code_name")}},
        {"CodeImportance", {I("root_id"), T("code"), T("code_name")}},
        {"CodeTech", {I("root_id"), T("code"), T("class1_name"), T("class2_name"), T("class3_name"), T("class4_name")}},
        {"CodeT", {I("root_id"), T("code"), L("alias")}},
        {"CodeSubject", {I("root_id"), T("code")}},
        {"RefAssignee", {I("root_id"), T("ref_name"), T("real_name")}},
        {"RefInventor", {I("root_id"), T("ref_name"), T("real_name")}},
        {"TempEdit", {T("appl_num"), I("seq_total"), I("seq_filter"), I("state")}},
        // The countries, one list for the whole database; the country charts
        // join the patents' country codes to it.
        {"Country", {T("country_code"), T("country_name"), T("country_name_en")}},
    };
}

std::vector<Index> makeIndexes() {
    return {
        {"ix_RefAssignee_root", "RefAssignee", {"root_id"}},
        {"ix_RefInventor_root", "RefInventor", {"root_id"}},
        {"ix_TempEdit_appl", "TempEdit", {"appl_num"}},
    };
}

// A code is defined once per top-level subject; the text columns compare
// without regard to case, so 'a1' and 'A1' are one code as they were before.
const char* const kCodeTables[] = {"CodeValue", "CodeImportance", "CodeTech", "CodeT", "CodeSubject"};

}  // namespace

const std::vector<schema::Table>& mergeTables() {
    static const std::vector<Table> kTables = makeTables();
    return kTables;
}

// Lists the non-unique indexes only; createMergeTables adds the unique ones itself, so a caller
// that walks this list does not see them.
const std::vector<schema::Index>& mergeIndexes() {
    static const std::vector<Index> kIndexes = makeIndexes();
    return kIndexes;
}

void createMergeTables(velt::db::Connection& conn) {
    for (const Table& table : mergeTables()) {
        std::string sql = "CREATE TABLE IF NOT EXISTS " + table.name + " (";
        for (std::size_t i = 0; i < table.columns.size(); ++i) {
            if (i > 0) sql += ", ";
            sql += table.columns[i].name + " " + schema::columnDeclaration(table.columns[i]);
        }
        sql += ")";
        conn.execute(sql);
    }
    for (const Index& index : mergeIndexes()) {
        std::string sql = "CREATE INDEX IF NOT EXISTS " + index.name + " ON " + index.table + " (";
        for (std::size_t i = 0; i < index.columns.size(); ++i) {
            if (i > 0) sql += ", ";
            sql += index.columns[i];
        }
        sql += ")";
        conn.execute(sql);
    }
    conn.execute("CREATE UNIQUE INDEX IF NOT EXISTS ux_Country_code ON Country (country_code)");
    // CodeValue gets ux_CodeValue_root_code: one code may stand under roots 1 and 2, but not twice
    // under root 1. The INSERT OR IGNORE that stages source definitions in CodeTableMerge.cpp
    // relies on this key to drop repeats. NULLs count as distinct in a unique index, so rows
    // without a code are not held to it.
    for (const char* table : kCodeTables)
        conn.execute(std::string("CREATE UNIQUE INDEX IF NOT EXISTS ux_") + table + "_root_code ON " + table +
                     " (root_id, code)");
}

}  // namespace velt::mgr
