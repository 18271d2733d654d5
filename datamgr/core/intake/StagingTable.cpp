#include "datamgr/core/intake/StagingTable.h"

namespace velt::mgr::intake {

std::string withTable(const char* text, StagingTable table) {
    std::string out(text);
    const std::string name = tableName(table);
    for (std::size_t pos = out.find("{T}"); pos != std::string::npos; pos = out.find("{T}", pos + name.size()))
        out.replace(pos, 3, name);
    return out;
}

std::string stagedValue(StagingTable table, const std::string& alias, const std::string& column) {
    const std::string own = alias + "." + column;
    if (table != StagingTable::Agent || (column != "abstract" && column != "claim_scope")) return own;
    return "coalesce(" + own + ", ( SELECT r." + column + " FROM main.AgtSearchResult r WHERE r.rowid = " + alias +
           ".hit_rowid ))";
}

}  // namespace velt::mgr::intake
