/*
 * Turns a TableDef into SQL text without running it; the caller executes the statements in the
 * order returned.
 */
#include "datamgr/core/charts/TableDef.h"

namespace velt::mgr::charts {

std::vector<std::string> createStatements(const TableDef& table) {
    std::vector<std::string> out;
    std::string sql = "CREATE TABLE IF NOT EXISTS " + table.name + " (";
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        const TableColumn& c = table.columns[i];
        if (i > 0) sql += ", ";
        sql += c.name + " " + velt::mgr::schema::columnDeclaration({c.name, c.kind});
        // The default is pasted in as SQL, so a text default must carry its own quotes; "0" gives
        // NOT NULL DEFAULT 0.
        if (!c.defaultValue.empty()) sql += " NOT NULL DEFAULT " + c.defaultValue;
    }
    sql += ")";
    // The table's statement goes first because the index statements after it refer to the table
    // and its columns.
    out.push_back(std::move(sql));
    for (const TableIndex& index : table.indexes) {
        std::string ix = std::string("CREATE ") + (index.unique ? "UNIQUE " : "") + "INDEX IF NOT EXISTS " +
                         index.name + " ON " + table.name + " (";
        for (std::size_t i = 0; i < index.columns.size(); ++i) {
            if (i > 0) ix += ", ";
            ix += index.columns[i];
        }
        ix += ")";
        if (!index.where.empty()) ix += " WHERE " + index.where;
        out.push_back(std::move(ix));
    }
    return out;
}

std::string columnList(const std::vector<TableColumn>& columns) {
    std::string out;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i > 0) out += ",";
        out += columns[i].name;
    }
    return out;
}

}  // namespace velt::mgr::charts
