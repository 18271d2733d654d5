#include "datamgr/core/charts/WorkTables.h"

#include "datamgr/core/charts/RowInserter.h"
#include "datamgr/core/db/WorkScope.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/global/Progress.h"
#include "datamgr/core/global/SqlHelpers.h"
#include "datamgr/core/global/TextHelpers.h"
#include "platform/db/DbError.h"

#include <string>

namespace velt::mgr::charts {

using velt::db::Params;
using velt::db::Variant;
using velt::mgr::schema::Kind;

namespace {

// The subject's ApplMain rows. The ids come from the subject's index and
// the rows are then read in storage order: reading them in the index's
// order would jump across the whole table for every row.
constexpr const char* kSubjectRows = "FROM ApplMain WHERE rowid IN (SELECT rowid FROM ApplMain WHERE subject_id = ?)";

class SharedProgressBar : public ProgressSink {
public:
    void step() override { StepProgress(); }
};

class NoProgress : public ProgressSink {
public:
    void step() override {}
};

// The first `count` characters of a UTF-8 text (whole characters only).
std::string leadingCharacters(const std::string& text, std::size_t count) {
    std::size_t pos = 0;
    std::size_t taken = 0;
    while (pos < text.size() && taken < count) {
        ++pos;
        while (pos < text.size() && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80) ++pos;
        ++taken;
    }
    return text.substr(0, pos);
}

// SqlQuote of a text: trimmed of blanks, NULL when nothing is left.
Variant quotedText(std::string_view text) {
    std::string trimmed = vbTrim(text);
    if (trimmed.empty()) return Variant::null();
    return Variant(std::move(trimmed));
}

// The steps of a list builder: one at the start, then one at each row b,
// 2b, ... (s-1)b that exists, b being the rows per step rounded half to
// even (so 3 rows in 8 steps take only the first).
class StepPlan {
public:
    StepPlan(std::int64_t rows, std::int16_t steps, ProgressSink& progress) : m_steps(steps), m_progress(progress) {
        if (steps < 1) return;
        progress.step();
        m_stride = static_cast<std::int64_t>(roundHalfEven(static_cast<double>(rows) / steps));
    }
    // Before row i (1-based).
    void beforeRow(std::int64_t i) {
        if (m_stride > 0 && i % m_stride == 0 && i / m_stride <= m_steps - 1) m_progress.step();
    }

private:
    std::int64_t m_steps;
    std::int64_t m_stride = 0;
    ProgressSink& m_progress;
};

// The subject's rows are first read into a table private to the connection
// (a TEMP table, which takes no lock of the shared file), so that the write
// transaction that replaces the working table only copies them: other
// programs' writers are not held up while ApplMain is read.
void runWholeRowBuilder(const char* table, const std::string& columns, const std::string& select,
                        std::int32_t subjectId, std::int16_t steps, ProgressSink& progress) {
    velt::db::Connection& conn = sharedConn().conn();
    conn.execute("DROP TABLE IF EXISTS temp.WorkTableRows");
    conn.execute("CREATE TEMP TABLE WorkTableRows AS " + select, {subjectId});
    try {
        WorkScope scope(conn);
        conn.execute(std::string("DELETE FROM ") + table);
        for (int i = 0; i < steps; ++i) progress.step();
        conn.execute(std::string("INSERT INTO ") + table + " (" + columns + ") SELECT * FROM temp.WorkTableRows");
        scope.commit();
    } catch (...) {
        conn.execute("DROP TABLE IF EXISTS temp.WorkTableRows");
        throw;
    }
    conn.execute("DROP TABLE temp.WorkTableRows");
}

enum class ListKind {
    Single,    // one list: (appl_num, item)
    Pair,      // a name list and its country list: (appl_num, name, country)
    Priority,  // numbers and dates: (appl_num, num, country, year, date)
};

struct ListTable {
    const char* table;
    std::vector<std::string> columns;
    const char* firstList;
    const char* secondList;  // nullptr for a single list
    ListKind kind;
};

// The rows of the list table t unpacked from the rows of `rs` (appl_num and
// the list columns of t, as listSelect reads them) into `inserter`; `plan`
// is stepped before each row.
void unpackListRows(const ListTable& t, velt::db::Recordset& rs, RowInserter& inserter, StepPlan& plan) {
    const std::int64_t rows = rs.recordCount();
    std::vector<std::string> first;
    std::vector<std::string> second;
    int count = 0;
    for (std::int64_t i = 1; i <= rows; ++i) {
        plan.beforeRow(i);
        const Variant applNum = SqlQuote(rs.field(0).isNull() ? Variant("") : rs.field(0));
        if (t.secondList)
            SplitPairByBar(first, second, rs.field(1), rs.field(2), count);
        else
            SplitByBar(first, rs.field(1), count);
        for (int k = 0; k < count; ++k) {
            std::string item = vbTrim(first[k]);
            if (item.empty()) continue;
            // The item is trimmed and not empty: SqlQuote would give it
            // back as it is.
            switch (t.kind) {
                case ListKind::Single:
                    inserter.add({applNum, Variant(std::move(item))});
                    break;
                case ListKind::Pair:
                    inserter.add({applNum, Variant(std::move(item)), quotedText(second[k])});
                    break;
                case ListKind::Priority: {
                    const std::string country = leadingCharacters(item, 2);
                    inserter.add({applNum, Variant(std::move(item)), quotedText(country),
                                  quotedText(leadingCharacters(second[k], 4)), quotedText(second[k])});
                    break;
                }
            }
        }
        rs.moveNext();
    }
    inserter.flush();
}

// "SELECT appl_num, <lists> FROM <source> WHERE ..." for the subject's rows.
std::string listSelect(const ListTable& t, const std::string& rowsOfSubject) {
    std::string select = std::string("SELECT appl_num, ") + t.firstList;
    if (t.secondList) select += std::string(", ") + t.secondList;
    return select + " " + rowsOfSubject;
}

void runListBuilder(const ListTable& t, std::int32_t subjectId, std::int16_t steps, ProgressSink& progress) {
    velt::db::Connection& conn = sharedConn().conn();
    velt::db::Recordset& rs = sharedRs();
    // The subject's rows are read before the write transaction begins (the
    // record set holds them), so that other programs' writers are not held
    // up while ApplMain is read.
    sharedConn().openRecordset(rs, listSelect(t, kSubjectRows), {subjectId});
    try {
        WorkScope scope(conn);
        conn.execute(std::string("DELETE FROM ") + t.table);
        StepPlan plan(rs.recordCount(), steps, progress);
        RowInserter inserter(conn, t.table, t.columns);
        unpackListRows(t, rs, inserter, plan);
        rs.close();
        scope.commit();
    } catch (...) {
        rs.close();
        throw;
    }
}

const ListTable kPriority{"ApplPriority",
                          {"appl_num", "priority_num", "priority_country", "priority_yr", "priority_date"},
                          "priority_nums",
                          "priority_dates",
                          ListKind::Priority};
const ListTable kAssignee{
    "ApplAssignee", {"appl_num", "assignee", "assignee_country"}, "assignees", "assignees_country", ListKind::Pair};
const ListTable kInventor{
    "ApplInventor", {"appl_num", "Inventor", "Inventor_country"}, "inventors", "inventors_country", ListKind::Pair};
const ListTable kIpc{"ApplIpc", {"appl_num", "ipc"}, "ipc", nullptr, ListKind::Single};
const ListTable kUscode{"ApplUscode", {"appl_num", "uscode"}, "uscodes", nullptr, ListKind::Single};
const ListTable kFamily{"ApplFamily", {"appl_num", "family_num"}, "families", nullptr, ListKind::Single};
const ListTable kCitation{"ApplCitation", {"appl_num", "citation_num"}, "citations", nullptr, ListKind::Single};

bool isPlainName(std::string_view name) {
    if (name.empty()) return false;
    for (char c : name) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) return false;
    }
    return true;
}

}  // namespace

ProgressSink& sharedProgress() {
    thread_local SharedProgressBar bar;
    return bar;
}

void BuildSubjectAppl(std::int32_t subjectId, std::int16_t steps, ProgressSink& progress) {
    runWholeRowBuilder("SubjectAppl",
                       "root_id, subject_id, appl_num, code_value, code_importance, code_subject, code_tech, "
                       "review_comment, rv1, filter_flag",
                       "SELECT root_id, subject_id, appl_num, code_value, code_importance, code_subject, code_tech, "
                       "review_comment, rv1, filter_flag " +
                           std::string(kSubjectRows),
                       subjectId, steps, progress);
}

void BuildApplInfo(std::int32_t subjectId, std::int16_t steps, ProgressSink& progress) {
    runWholeRowBuilder(
        "ApplInfo",
        "appl_num, appl_country, appl_yr, appl_date, patent_class, title, public_num, public_country, public_yr, "
        "public_date, anno_num, anno_country, anno_yr, anno_date, reg_num, reg_country, reg_yr, reg_date, abstract, "
        "claim_scope, url, keyword, valid_thru, drawing_file",
        "SELECT appl_num, appl_country, substr(appl_date, 1, 4), appl_date, patent_class, title, public_num, "
        "public_country, substr(public_date, 1, 4), public_date, anno_num, anno_country, substr(anno_date, 1, 4), "
        "anno_date, reg_num, reg_country, substr(reg_date, 1, 4), reg_date, abstract, claim_scope, url, keyword, "
        "valid_thru, drawing_file " +
            std::string(kSubjectRows),
        subjectId, steps, progress);
}

void BuildApplPriority(std::int32_t subjectId, std::int16_t steps, ProgressSink& progress) {
    runListBuilder(kPriority, subjectId, steps, progress);
}

void fillPriorityClaims(velt::db::Connection& conn, const std::string& target, PriorityRows rows,
                        std::int32_t subjectId) {
    // The source is one of two fixed names; ApplMainTemp holds a few rows of
    // one subject and has no index on subject_id.
    const std::string rowsOfSubject = rows == PriorityRows::Stored
                                          ? std::string(kSubjectRows)
                                          : std::string("FROM ApplMainTemp WHERE subject_id = ? ORDER BY rowid");
    velt::db::Recordset rs(conn, listSelect(kPriority, rowsOfSubject), {subjectId});
    NoProgress none;
    StepPlan plan(rs.recordCount(), 0, none);
    RowInserter inserter(conn, target, kPriority.columns);
    unpackListRows(kPriority, rs, inserter, plan);
}

void BuildApplAssignee(std::int32_t subjectId, std::int16_t steps, ProgressSink& progress) {
    runListBuilder(kAssignee, subjectId, steps, progress);
}

void BuildApplInventor(std::int32_t subjectId, std::int16_t steps, ProgressSink& progress) {
    runListBuilder(kInventor, subjectId, steps, progress);
}

void BuildApplIpc(std::int32_t subjectId, std::int16_t steps, ProgressSink& progress) {
    runListBuilder(kIpc, subjectId, steps, progress);
}

void BuildApplUscode(std::int32_t subjectId, std::int16_t steps, ProgressSink& progress) {
    runListBuilder(kUscode, subjectId, steps, progress);
}

void BuildApplFamily(std::int32_t subjectId, std::int16_t steps, ProgressSink& progress) {
    runListBuilder(kFamily, subjectId, steps, progress);
}

void BuildApplCitation(std::int32_t subjectId, std::int16_t steps, ProgressSink& progress) {
    runListBuilder(kCitation, subjectId, steps, progress);
}

std::int64_t CountTableRows(std::string_view tableName) {
    if (!isPlainName(tableName)) throw velt::db::DbError("not a table name: " + std::string(tableName));
    velt::db::Recordset& rs = sharedRs();
    gstrSQL = "SELECT count(*) FROM " + std::string(tableName);
    sharedConn().openRecordset(rs, gstrSQL);
    const std::int64_t count = rs.field(0).toInt64();
    rs.close();
    return count;
}

std::vector<TableDef> workTableDefinitions() {
    auto I = [](const char* n) { return TableColumn{n, Kind::Integer}; };
    auto T = [](const char* n) { return TableColumn{n, Kind::Text}; };
    auto L = [](const char* n) { return TableColumn{n, Kind::LongText}; };
    return {
        {"SubjectAppl",
         {I("root_id"), I("subject_id"), T("appl_num"), T("code_value"), T("code_importance"), T("code_subject"),
          T("code_tech"), L("review_comment"), T("rv1"), I("filter_flag")}},
        {"ApplInfo", {T("appl_num"),    T("appl_country"), T("appl_yr"),        T("appl_date"),   T("patent_class"),
                      L("title"),       T("public_num"),   T("public_country"), T("public_yr"),   T("public_date"),
                      T("anno_num"),    T("anno_country"), T("anno_yr"),        T("anno_date"),   T("reg_num"),
                      T("reg_country"), T("reg_yr"),       T("reg_date"),       L("abstract"),    L("claim_scope"),
                      T("url"),         L("keyword"),      T("valid_thru"),     T("drawing_file")}},
        {"ApplPriority",
         {T("appl_num"), T("priority_num"), T("priority_country"), T("priority_yr"), T("priority_date")}},
        {"ApplAssignee", {T("appl_num"), T("assignee"), T("assignee_country")}},
        {"ApplInventor", {T("appl_num"), T("Inventor"), T("Inventor_country")}},
        {"ApplIpc", {T("appl_num"), T("ipc")}},
        {"ApplUscode", {T("appl_num"), T("uscode")}},
        {"ApplFamily", {T("appl_num"), T("family_num")}},
        {"ApplCitation", {T("appl_num"), T("citation_num"), T("citation_type")}},
    };
}

}  // namespace velt::mgr::charts
