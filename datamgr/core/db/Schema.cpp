#include "datamgr/core/db/Schema.h"

namespace velt::mgr::schema {

namespace {

Column I(const char* name) {
    return {name, Kind::Integer};
}
Column T(const char* name) {
    return {name, Kind::Text};
}
Column L(const char* name) {
    return {name, Kind::LongText};
}
Column D(const char* name) {
    return {name, Kind::DateTime};
}
Column A(const char* name) {
    return {name, Kind::AutoNumber};
}
Column R(const char* name) {
    return {name, Kind::Real};
}

// One patent row of a subject; the same list makes the four tables between
// which rows move whole (INSERT INTO t SELECT * FROM s).
const std::vector<Column> kApplMainColumns = {
    I("root_id"),
    I("subject_id"),
    T("appl_num"),
    T("appl_country"),
    T("appl_date"),
    L("priority_nums"),
    L("priority_dates"),
    T("patent_class"),
    L("title"),
    L("inventors"),
    L("inventors_country"),
    L("assignees"),
    L("assignees_country"),
    L("ipc"),
    T("public_num"),
    T("public_country"),
    T("public_date"),
    T("anno_num"),
    T("anno_country"),
    T("anno_date"),
    T("reg_num"),
    T("reg_country"),
    T("reg_date"),
    L("families"),
    L("abstract"),
    L("citations_us"),
    L("citations_other"),
    L("citations"),
    L("claim_scope"),
    L("uscodes"),
    L("fis"),
    T("site_from"),
    T("origin_num"),
    T("rv1"),
    T("code_value"),
    T("code_importance"),
    T("code_subject"),
    T("code_tech"),
    L("review_comment"),
    L("keyword"),
    T("valid_thru"),
    T("drawing_file"),
    T("url"),
    I("filter_flag"),
    I("state"),
    I("seq"),
};

std::vector<Column> applMainWithNumberedSeq() {
    std::vector<Column> columns = kApplMainColumns;
    columns.back().kind = Kind::Sequence;
    return columns;
}

// The staging tables whose `seq` the database numbers.
const char* const kSequencedTables[] = {"ApplMainAgt", "ApplMainTemp"};

std::vector<Table> makeTables() {
    std::vector<Table> t;

    // Subject tree and job log.
    t.push_back({"ArcSubjectTree",
                 {A("subject_id"), T("subject_name"), I("parent"), I("status"), D("reg_date"), T("owner"), T("comment"),
                  I("cnt_total"), I("cnt_filtered")}});
    t.push_back({"ArcJobLog",
                 {A("job_id"), I("subject_id"), T("job_type"), T("job_desc"), D("reg_date"), I("collected_qty"),
                  I("inserted_qty"), I("dup_qty_self"), I("dup_qty_prev"), I("invalid_qty")}});

    // Raw hits of the search agent, one row per delivered hit.
    t.push_back({"AgtSearchResult",
                 {I("job_id"),
                  T("url"),
                  T("appl_num"),
                  T("appl_date"),
                  L("priority_nums"),
                  L("priority_dates"),
                  T("patent_class"),
                  L("title"),
                  L("inventors"),
                  L("inventors_country"),
                  L("assignees"),
                  L("assignees_country"),
                  L("ipc"),
                  T("public_num"),
                  T("public_date"),
                  T("anno_num"),
                  T("anno_date"),
                  T("reg_num"),
                  T("reg_date"),
                  L("families"),
                  L("abstract"),
                  L("citations_us"),
                  L("citations_other"),
                  L("claim_scope"),
                  L("uscodes"),
                  L("fi"),
                  T("rv1"),
                  T("rv2"),
                  T("rv3"),
                  T("rv4"),
                  T("rv5"),
                  I("exist_flag"),
                  T("site_from"),
                  T("origin_num")}});

    // The search agent's query histories (general and number search): the
    // last ten texts searched per subject and site.
    t.push_back({"AgtQueryHistory", {I("subject_id"), T("db_name"), T("query_expr"), D("reg_date")}});
    t.push_back({"AgtNumberQueryHistory", {I("subject_id"), T("db_name"), T("query_expr"), D("reg_date")}});

    // The patent master table and its three twins.
    t.push_back({"ApplMain", kApplMainColumns});
    t.push_back({"ApplMainAgt", applMainWithNumberedSeq()});
    t.push_back({"ApplMainTemp", applMainWithNumberedSeq()});
    t.push_back({"ApplMainTemp1", kApplMainColumns});

    // The analyst's own notes on a patent (fees, application history,
    // agent, other remarks), kept by application number for every subject
    // that holds it; seq keeps the order in which the record editor wrote
    // them.
    for (const char* name : {"MyPatentCost", "MyPatentStatus", "MyPatentAgent"})
        t.push_back({name, {T("appl_num"), T("item1"), T("item2"), A("seq")}});
    t.push_back({"MyPatentEtc", {T("appl_num"), T("item1"), A("seq")}});

    // Texts for the main program's Error pane.
    t.push_back({"MessageTable", {I("id"), I("type"), L("message")}});

    // Scratch tables.
    t.push_back({"TempTb", {T("col_str"), T("col_str1"), I("col_int")}});
    t.push_back({"TempTb1", {I("col_int"), T("col_str"), T("col_str1")}});
    t.push_back({"TempTb2", {T("col_str"), T("col_str1")}});
    t.push_back({"TempTb3", {T("col_str")}});

    // Named settings of the database.
    t.push_back({"Options", {T("name"), T("opt_value")}});

    // The value evaluation: the grades of its 18 criteria and the names of
    // their 5 groups, and the evaluations saved per subject and patent
    // (scores, weights and totals are decimal numbers).
    t.push_back({"ValueItem", {I("item_id"), T("item_name"), T("value_text"), I("value_int")}});
    t.push_back({"ValueLargeItem", {I("item_id"), T("item_name")}});
    for (const char* name : {"ValueResultSmall", "ValueResultLarge"})
        t.push_back({name, {I("subject_id"), T("appl_num"), I("item_id"), R("value_int"), R("value_int_weight")}});
    t.push_back(
        {"ValueHistory", {I("subject_id"), T("appl_num"), T("evaluator"), L("comment"), L("opinion"), R("total")}});
    return t;
}

std::vector<Index> makeIndexes() {
    return {
        {"ix_ArcSubjectTree_parent", "ArcSubjectTree", {"parent"}},
        {"ix_ArcJobLog_subject", "ArcJobLog", {"subject_id"}},
        {"ix_AgtSearchResult_job", "AgtSearchResult", {"job_id"}},
        {"ix_ApplMain_subject_appl", "ApplMain", {"subject_id", "appl_num"}},
        {"ix_ApplMain_root_appl", "ApplMain", {"root_id", "appl_num"}},
        // The numbering trigger looks up the largest seq per inserted row.
        {"ix_ApplMainAgt_seq", "ApplMainAgt", {"seq"}},
        {"ix_ApplMainTemp_seq", "ApplMainTemp", {"seq"}},
        {"ix_Options_name", "Options", {"name"}},
        {"ix_MyPatentCost_appl", "MyPatentCost", {"appl_num"}},
        {"ix_MyPatentStatus_appl", "MyPatentStatus", {"appl_num"}},
        {"ix_MyPatentAgent_appl", "MyPatentAgent", {"appl_num"}},
        {"ix_MyPatentEtc_appl", "MyPatentEtc", {"appl_num"}},
        {"ix_ValueResultSmall_pair", "ValueResultSmall", {"subject_id", "appl_num"}},
        {"ix_ValueResultLarge_pair", "ValueResultLarge", {"subject_id", "appl_num"}},
        {"ix_ValueHistory_pair", "ValueHistory", {"subject_id", "appl_num"}},
    };
}

}  // namespace

const std::vector<Column>& applMainColumns() {
    return kApplMainColumns;
}

const std::vector<Table>& tables() {
    static const std::vector<Table> kTables = makeTables();
    return kTables;
}

const std::vector<Index>& indexes() {
    static const std::vector<Index> kIndexes = makeIndexes();
    return kIndexes;
}

std::string columnDeclaration(const Column& column) {
    switch (column.kind) {
        case Kind::Integer:
        case Kind::Sequence:
            return "INTEGER";
        case Kind::AutoNumber:
            return "INTEGER PRIMARY KEY AUTOINCREMENT";
        case Kind::DateTime:
            return "TEXT";
        case Kind::Text:
        case Kind::LongText:
            return "TEXT COLLATE NOCASE";
        case Kind::Real:
            return "REAL";
    }
    return "TEXT";
}

std::vector<std::string> createStatements() {
    std::vector<std::string> out;
    for (const Table& table : tables()) {
        std::string sql = "CREATE TABLE " + table.name + " (";
        for (std::size_t i = 0; i < table.columns.size(); ++i) {
            if (i > 0) sql += ", ";
            sql += table.columns[i].name + " " + columnDeclaration(table.columns[i]);
        }
        sql += ")";
        out.push_back(std::move(sql));
    }
    for (const Index& index : indexes()) {
        std::string sql = "CREATE INDEX " + index.name + " ON " + index.table + " (";
        for (std::size_t i = 0; i < index.columns.size(); ++i) {
            if (i > 0) sql += ", ";
            sql += index.columns[i];
        }
        sql += ")";
        out.push_back(std::move(sql));
    }
    // A row that arrives without seq gets the next number, so that a batch
    // keeps its order of arrival; given values (also repeated ones) stay.
    for (const char* table : kSequencedTables) {
        const std::string name(table);
        out.push_back("CREATE TRIGGER tr_" + name + "_seq AFTER INSERT ON " + name +
                      " WHEN NEW.seq IS NULL BEGIN UPDATE " + name +
                      " SET seq = (SELECT ifnull(max(seq), 0) + 1 FROM " + name + ") WHERE rowid = NEW.rowid; END");
    }
    // The root of all subjects comes with the database; its name is shown
    // nowhere (the tree shows the database's name for it).
    out.push_back(
        "INSERT INTO ArcSubjectTree (subject_id, subject_name, parent, status, reg_date) "
        "VALUES (1, 'VELT 2', NULL, 2, strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime'))");
    out.push_back("INSERT INTO Options (name, opt_value) VALUES ('merge_type', 'NEW')");
    return out;
}

}  // namespace velt::mgr::schema
