/*
 * Runs SQL for the chart dialogs and builders on the thread's shared connection, leaving the text
 * of each read in gstrSQL. Plain reads walk the one shared record set, kept reads go through
 * readKept, and the single-value readers are callbacks over these two. Because that record set is
 * shared, a `row` callback must not start another plain read: it would reopen the set being
 * walked.
 */
#include "datamgr/charts/ChartQueries.h"

#include "datamgr/core/charts/KeptReads.h"
#include "datamgr/core/charts/RowInserter.h"
#include "datamgr/core/db/ScratchTables.h"
#include "datamgr/core/global/ModuleState.h"

namespace velt::mgr::charts {

void readRows(const std::string& sql, const velt::db::Params& params,
              const std::function<void(const velt::db::Recordset&)>& row) {
    gstrSQL = sql;
    velt::db::Recordset& rs = sharedRs();
    sharedConn().openRecordset(rs, gstrSQL, params);
    try {
        for (; !rs.eof(); rs.moveNext()) row(rs);
    } catch (...) {
        // The record set outlives this call, so a throwing callback must not leave it open for the
        // next reader.
        rs.close();
        throw;
    }
    rs.close();
}

void readRowsKept(const std::string& sql, const velt::db::Params& params,
                  const std::function<void(const std::vector<velt::db::Variant>&)>& row) {
    gstrSQL = sql;
    readKept(sharedConn().conn(), gstrSQL, params, row);
}

velt::db::Variant readValue(const std::string& sql, const velt::db::Params& params) {
    velt::db::Variant value;
    bool first = true;
    readRows(sql, params, [&](const velt::db::Recordset& rs) {
        // The flag marks the first row, not the value, so a Null found there is kept.
        if (first) value = rs.field(0);
        first = false;
    });
    return value;
}

velt::db::Variant readValueKept(const std::string& sql, const velt::db::Params& params) {
    velt::db::Variant value;
    bool first = true;
    readRowsKept(sql, params, [&](const std::vector<velt::db::Variant>& row) {
        if (first && !row.empty()) value = row[0];
        first = false;
    });
    return value;
}

void runStatement(const std::string& sql, const velt::db::Params& params) {
    gstrSQL = sql;
    sharedConn().execute(gstrSQL, params);
}

void stageKeys(KeyTable table, const std::vector<std::string>& keys) {
    velt::db::Connection& conn = sharedConn().conn();
    usePrivateScratchTables(conn);
    // A table name cannot be bound as a parameter, so it comes from fixed words.
    const std::string name = table == KeyTable::TempTb    ? "TempTb"
                             : table == KeyTable::TempTb1 ? "TempTb1"
                                                          : "TempTb2";
    runStatement("DELETE FROM " + name);
    RowInserter inserter(conn, name, {"col_str"});
    for (const std::string& key : keys) inserter.add({velt::db::Variant(key)});
    inserter.flush();
}

std::string leadingChars(const char* column, int length) {
    // SQLite counts characters from 1: length 3 cuts "A61K" to "A61".
    return std::string("substr(") + column + ", 1, " + std::to_string(length) + ")";
}

}  // namespace velt::mgr::charts
