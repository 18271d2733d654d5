/*
 * Runs the intake's statements on the thread's shared connection. Each helper copies its text into
 * gstrSQL before running it, so the text is still there when the call throws.
 */
#include "datamgr/core/intake/IntakeSql.h"

#include "datamgr/core/global/ModuleState.h"

namespace velt::mgr::intake {

velt::db::Connection& connection() {
    return sharedConn().conn();
}

std::int64_t exec(const std::string& sql, const velt::db::Params& params) {
    gstrSQL = sql;
    return connection().execute(gstrSQL, params);
}

std::int64_t execForEachRow(const std::string& query, const velt::db::Params& queryParams, const std::string& statement,
                            const velt::db::Params& leading) {
    // Only the per-row statement is kept; the driving query never shows in gstrSQL, even when it
    // is the one that fails.
    gstrSQL = statement;
    return connection().executeForEachRow(query, queryParams, gstrSQL, leading);
}

velt::db::Variant scalar(const std::string& sql, const velt::db::Params& params) {
    gstrSQL = sql;
    return connection().scalar(gstrSQL, params);
}

std::int32_t count(const std::string& sql, const velt::db::Params& params) {
    return scalar(sql, params).toInt32();
}

void openRows(velt::db::Recordset& rs, const std::string& sql, const velt::db::Params& params,
              velt::db::CursorType cursor) {
    gstrSQL = sql;
    rs.open(connection(), gstrSQL, params, cursor);
}

std::string textOf(const velt::db::Variant& value) {
    // Tested before toString, so a NULL column reaches the text functions as an empty text.
    if (value.isNull() || value.isEmpty()) return {};
    return value.toString();
}

}  // namespace velt::mgr::intake
