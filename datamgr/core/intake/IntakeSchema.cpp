#include "datamgr/core/intake/IntakeSchema.h"

#include "shared/PendingAnalyses.h"

namespace velt::mgr::intake {

namespace {

std::vector<schema::Column> filterInfoColumns() {
    std::vector<schema::Column> columns = {{"subject_id", schema::Kind::Integer},
                                           {"class", schema::Kind::Integer},
                                           {"kind", schema::Kind::Integer}};
    for (const char* name :
         {"title", "abstract", "claim_scope", "appl_num", "public_num", "anno_num", "reg_num", "priority_nums",
          "appl_date", "public_date", "anno_date", "reg_date", "priority_dates", "assignees", "inventors",
          "valid_thru", "appl_country", "priority_countries", "assignees_country", "code_tech", "code_importance",
          "code_value", "ipc", "uscodes", "fis"})
        columns.push_back({name, schema::Kind::LongText});
    return columns;
}

}  // namespace

const std::vector<schema::Table>& intakeTables() {
    static const std::vector<schema::Table> kTables = {
        {"FilterItemInfo",
         {{"subject_id", schema::Kind::Integer},
          {"where_readable", schema::Kind::LongText},
          {"where_syntax", schema::Kind::LongText}}},
        // The filter dialog's criteria as typed, one row per subject: the
        // class boxes (bits 1 and 2), the state option (1, 2 or 4), then a
        // text per criterion; of the five number and the five date columns
        // only the one the dialog's list names holds the text.
        {"FilterInfo", filterInfoColumns()},
    };
    return kTables;
}

const std::vector<schema::Index>& intakeIndexes() {
    static const std::vector<schema::Index> kIndexes = {
        {"ix_FilterItemInfo_subject", "FilterItemInfo", {"subject_id"}},
        {"ix_FilterInfo_subject", "FilterInfo", {"subject_id"}},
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
    // The jobs whose hits wait for their analysis, and the jobs that have
    // started (PendingAnalyses.h).
    conn.execute(velt::kCreatePendingAnalysisTable);
    conn.execute(velt::kCreateJobStartTable);
}

}  // namespace velt::mgr::intake
