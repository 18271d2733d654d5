/*
 * Builds the INSERT for a staged record from kStagingColumns, adding one parameter mark per column
 * so that names and marks stay equal in number and order.
 */
#include "datamgr/core/merge/StagingColumns.h"

namespace velt::mgr {

const std::string& stagingInsertSql() {
    static const std::string sql = [] {
        std::string columns;
        std::string marks;
        for (const char* column : kStagingColumns) {
            if (!columns.empty()) {
                columns += ',';
                marks += ',';
            }
            columns += column;
            marks += '?';
        }
        return "INSERT INTO ApplMainTemp(" + columns + ") VALUES(" + marks + ")";
    }();
    return sql;
}

}  // namespace velt::mgr
