#include "datamgr/charts/ChartQueries.h"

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
        rs.close();
        throw;
    }
    rs.close();
}

velt::db::Variant readValue(const std::string& sql, const velt::db::Params& params) {
    velt::db::Variant value;
    bool first = true;
    readRows(sql, params, [&](const velt::db::Recordset& rs) {
        if (first) value = rs.field(0);
        first = false;
    });
    return value;
}

void runStatement(const std::string& sql, const velt::db::Params& params) {
    gstrSQL = sql;
    sharedConn().execute(gstrSQL, params);
}

std::string leadingChars(const char* column, int length) {
    return std::string("substr(") + column + ", 1, " + std::to_string(length) + ")";
}

}  // namespace velt::mgr::charts
