#include "datamgr/core/intake/IntakeSchema.h"

namespace velt::mgr::intake {

const std::vector<schema::Table>& intakeTables() {
    static const std::vector<schema::Table> kTables = {
        {"FilterItemInfo",
         {{"subject_id", schema::Kind::Integer},
          {"where_readable", schema::Kind::LongText},
          {"where_syntax", schema::Kind::LongText}}},
    };
    return kTables;
}

const std::vector<schema::Index>& intakeIndexes() {
    static const std::vector<schema::Index> kIndexes = {
        {"ix_FilterItemInfo_subject", "FilterItemInfo", {"subject_id"}},
        // The filter re-applied after a batch looks for the rows whose mark
        // changes, and counts the filtered rows, by this index alone.
        {"ix_ApplMain_subject_flag", "ApplMain", {"subject_id", "filter_flag"}},
        {"ix_ApplMainAgt_appl", "ApplMainAgt", {"appl_num"}},
        {"ix_ApplMainTemp_appl", "ApplMainTemp", {"appl_num"}},
        {"ix_ApplMainTemp1_appl", "ApplMainTemp1", {"appl_num"}},
    };
    return kIndexes;
}

void createIntakeTables(velt::db::Connection& conn) {
    for (const schema::Table& table : intakeTables()) {
        std::string sql = "CREATE TABLE IF NOT EXISTS " + table.name + " (";
        for (std::size_t i = 0; i < table.columns.size(); ++i) {
            if (i > 0) sql += ", ";
            sql += table.columns[i].name + " " + schema::columnDeclaration(table.columns[i]);
        }
        conn.execute(sql + ")");
    }
    for (const schema::Index& index : intakeIndexes()) {
        std::string sql = "CREATE INDEX IF NOT EXISTS " + index.name + " ON " + index.table + " (";
        for (std::size_t i = 0; i < index.columns.size(); ++i) {
            if (i > 0) sql += ", ";
            sql += index.columns[i];
        }
        conn.execute(sql + ")");
    }
}

}  // namespace velt::mgr::intake
