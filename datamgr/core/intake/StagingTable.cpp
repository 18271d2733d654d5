/*
 * Builds the SQL fragments that let one statement text serve all three staging tables.
 */
#include "datamgr/core/intake/StagingTable.h"

#include "datamgr/core/db/Schema.h"

namespace velt::mgr::intake {

std::string withTable(const char* text, StagingTable table) {
    std::string out(text);
    const std::string name = tableName(table);
    // The search resumes behind the inserted name, so replaced text is not scanned again.
    for (std::size_t pos = out.find("{T}"); pos != std::string::npos; pos = out.find("{T}", pos + name.size()))
        out.replace(pos, 3, name);
    return out;
}

std::string stagedValue(StagingTable table, const std::string& alias, const std::string& column) {
    const std::string own = alias + "." + column;
    // coalesce falls back to the raw hit only on NULL: an empty text counts as the row's own value
    // and is stored.
    if (table != StagingTable::Agent || (column != "abstract" && column != "claim_scope")) return own;
    return "coalesce(" + own + ", ( SELECT r." + column + " FROM main.AgtSearchResult r WHERE r.rowid = " + alias +
           ".hit_rowid ))";
}

const std::string& applMainColumnList() {
    static const std::string kColumns = [] {
        std::string list;
        for (const schema::Column& column : schema::applMainColumns()) list += (list.empty() ? "" : ",") + column.name;
        return list;
    }();
    return kColumns;
}

}  // namespace velt::mgr::intake
